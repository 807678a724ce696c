#include "console/worker_link.h"

#include <cstdio>
#include <cstdlib>

namespace {

HANDLE gStopEvent = nullptr;
HANDLE gParentProcess = nullptr;

bool parseHandle(const std::string& text, HANDLE& handle) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value == 0)
        return false;
    handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    return true;
}

std::string handleText(HANDLE handle) {
    return std::to_string(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
}

} // namespace

bool takeWorkerArguments(std::vector<std::string>& args, bool& isWorker) {
    isWorker = !args.empty() && args[0] == kWorkerOption;
    if (!isWorker)
        return true;
    if (args.size() < 3 || !parseHandle(args[1], gStopEvent) ||
        !parseHandle(args[2], gParentProcess))
        return false;
    args.erase(args.begin(), args.begin() + 3);
    return true;
}

bool runningAsWorker() {
    return gStopEvent != nullptr;
}

bool parentWantsStop() {
    if (!runningAsWorker())
        return false;
    // A handle that no longer waits (closed, or never one) counts as a
    // parent gone: the worker must not run on unwatched.
    return WaitForSingleObject(gStopEvent, 0) != WAIT_TIMEOUT ||
           WaitForSingleObject(gParentProcess, 0) != WAIT_TIMEOUT;
}

void reportWorkerProgress(uint64_t frames) {
    std::printf("%s%llu\n", kProgressLinePrefix, static_cast<unsigned long long>(frames));
    std::fflush(stdout);
}

std::vector<std::string> workerArguments(HANDLE stopEvent, HANDLE parentProcess) {
    return {kWorkerOption, handleText(stopEvent), handleText(parentProcess)};
}
