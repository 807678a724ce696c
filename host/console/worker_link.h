// The two ends of the link between a host process that shares its files out
// and the workers it starts (worker_pool.h). A worker is this same program
// started as
//
//   vantrel-host --worker STOP PARENT COMMAND ARGS...
//
// where STOP is an event the parent sets to end every worker early (Ctrl+C,
// or the parent stopping) and PARENT a handle of the parent process, both
// inherited. COMMAND runs as it would alone, on one file, and counts as
// interrupted once STOP is set or the parent has gone, so that it closes its
// file and removes its temporary as on Ctrl+C.
//
// A worker speaks to its parent in lines on stdout, beside what it prints
// for the user: how many frames of its file are done, the temporary it has
// created, a rip's checksums of the track it read (with its offset windows, when kept), and at last that its file is complete and in
// place, with its size and identity, and last that its command succeeded. The parent counts a task
// as done only on that last line, and a file as written only if the file at the name is the one
// reported; it removes the temporary of a worker that ends without finishing.
#pragma once

#include "files/file_identity.h"
#include "proof/extraction_log.h"
#include "proof/track_checksums.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr char kWorkerOption[] = "--worker";

// Takes "--worker STOP PARENT" off the front of the arguments, if there;
// false for a malformed pair.
bool takeWorkerArguments(std::vector<std::string>& args, bool& isWorker);

bool runningAsWorker();
// True once the parent asked its workers to stop or has ended.
bool parentWantsStop();

// A file a worker has finished: renamed to its final name (UTF-8, as the
// worker was asked to write it), with its size and identity as the worker
// held it.
struct FinishedFile {
    std::string path;
    uint64_t size = 0;
    FileIdentity identity;
};

// In a worker (and nothing outside one): what it tells its parent.
void reportWorkerProgress(uint64_t frames);
void reportWorkerTemporary(const std::wstring& path);
void reportWorkerFinished(const FinishedFile& file);
// A track read whole (whether or not its file is then put in place): its
// checksums, which the parent takes to the database and into the rip's log.
void reportWorkerChecksums(const TrackChecksums& sums);
// Its command's last word, when the command succeeded.
void reportWorkerSucceeded();

// One line of a worker's output as its parent reads it.
struct WorkerLine {
    enum Kind { Text, Progress, Temporary, Finished, Checksums, Succeeded } kind = Text;
    uint64_t frames = 0;      // Progress
    std::wstring temporary;   // Temporary
    FinishedFile finished;    // Finished
    TrackChecksums checksums; // Checksums
};
// A line without its line end; a report that does not parse is Text.
WorkerLine readWorkerLine(const std::string& line);

// The arguments a worker's command line starts with, for these handles.
std::vector<std::string> workerArguments(HANDLE stopEvent, HANDLE parentProcess);

// What the parent read of a worker's track in the extraction log, handed
// to the worker as one argument: a worker reads no log, so a log moved or
// rewritten while the disc is ripped cannot change what its tracks are
// held against. False for a text that does not parse.
std::string loggedTrackText(const LoggedTrack& track);
bool readLoggedTrackText(const std::string& text, LoggedTrack& track);
