// The two ends of the link between a host process that shares its files out
// and the workers it starts (worker_pool.h). A worker is this same program
// started as
//
//   vantrel-host --worker STOP PARENT COMMAND ARGS...
//
// where STOP is an event the parent sets to end every worker early (Ctrl+C,
// or the parent stopping) and PARENT a handle of the parent process, both
// inherited. COMMAND runs as it would alone, on one file: it reports its
// progress as lines "@progress FRAMES" on stdout instead of drawing a bar, and
// it counts as interrupted once STOP is set or the parent has gone, so that
// it closes its file and removes its temporary as on Ctrl+C.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr char kWorkerOption[] = "--worker";
constexpr char kProgressLinePrefix[] = "@progress ";

// Takes "--worker STOP PARENT" off the front of the arguments, if there;
// false for a malformed pair.
bool takeWorkerArguments(std::vector<std::string>& args, bool& isWorker);

bool runningAsWorker();
// True once the parent asked its workers to stop or has ended.
bool parentWantsStop();
// In a worker: tells the parent how many frames of its file are done.
void reportWorkerProgress(uint64_t frames);

// The arguments a worker's command line starts with, for these handles.
std::vector<std::string> workerArguments(HANDLE stopEvent, HANDLE parentProcess);
