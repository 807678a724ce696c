#include "console/console_messages.h"

#include "console/worker_link.h"
#include "platform/unicode_text.h"

#include <windows.h>

#include <cstdarg>
#include <io.h>
#include <vector>

namespace {

std::string formatted(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), static_cast<size_t>(length));
}

} // namespace

void writeText(std::FILE* stream, const std::string& utf8) {
    if (stream == stderr)
        std::fflush(stdout); // errors after the lines they follow
    std::fflush(stream);
    if (runningAsWorker()) {
        passWorkerText(stream, utf8);
        return;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = widen(utf8);
        DWORD written = 0;
        if (!wide.empty())
            WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const std::string ansi = utf8ToAnsi(utf8);
    std::fwrite(ansi.data(), 1, ansi.size(), stream);
    std::fflush(stream);
}

void printOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeText(stdout, formatted(format, args));
    va_end(args);
}

void printTo(std::FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeText(stream, formatted(format, args));
    va_end(args);
}

void printError(const std::string& message) {
    writeText(stderr, "vantrel-host: " + message + "\n");
}

void printWarning(const std::string& message) {
    writeText(stderr, "vantrel-host: warning: " + message + "\n");
}

void printNote(const std::string& message) {
    writeText(stdout, "note: " + message + "\n");
}

void printNotices(const Outcome& outcome) {
    for (const std::string& warning : outcome.warnings)
        printWarning(warning);
    for (const std::string& note : outcome.notes)
        printNote(note);
}

int usageError(const std::string& message) {
    printError(message);
    writeText(stderr, "Run 'vantrel-host help' for the commands and their options.\n");
    return kExitUsage;
}

int refusal(const std::string& message) {
    printError(message);
    return kExitUsage;
}

int exitAfter(const Outcome& failed) {
    switch (failed.fault) {
    case Outcome::Fault::Usage:
        return usageError(failed.error);
    case Outcome::Fault::Refusal:
        return refusal(failed.error);
    case Outcome::Fault::Run:
        break;
    }
    printError(failed.error);
    return kExitFailed;
}
