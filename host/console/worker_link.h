// The two ends of the link between a host process that shares its files out
// and the workers it starts (worker_pool.h). A worker is this same program
// started as
//
//   vantrel-host --worker STOP PARENT ENDED
//
// where STOP is an event the parent sets to end every worker early (Ctrl+C,
// or the parent stopping), PARENT a handle of the parent process and ENDED an
// event the worker sets each time it has ended a task, all inherited. The
// worker takes one task after another from its stdin, each a line that holds
// one host command (workerTaskLine), and runs each as it would run alone, on
// one file; a task counts as interrupted once STOP is set or the parent has
// gone, so that it closes its file and removes its temporary as on Ctrl+C,
// and a worker so interrupted takes no further task. When its stdin ends
// (the parent has no more tasks, or has gone) the worker ends.
//
// A worker speaks to its parent in lines on stdout, beside what it prints
// for the user: how many frames of its file are done, the temporary it has
// created, a rip's checksums of the track it read (with its offset windows,
// when kept), that its file is complete and in place, with its size and
// identity, that its command succeeded, and last that the task has ended,
// with the command's exit code. The parent counts a task as done only on the
// success line, and a file as written only if the file at the name is the one
// reported; it removes the temporary of a worker that ends without finishing.
#pragma once

#include "files/file_identity.h"
#include "proof/extraction_log.h"
#include "proof/track_checksums.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr char kWorkerOption[] = "--worker";

// Takes "--worker STOP PARENT ENDED" off the arguments, if there; false when
// the handles are malformed or anything follows them.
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

// In a worker: text for the user, which its parent prints as its own.
void passWorkerText(std::FILE* stream, const std::string& utf8);

// In a worker (and nothing outside one): what it tells its parent.
void reportWorkerProgress(uint64_t frames);
void reportWorkerTemporary(const std::wstring& path);
void reportWorkerFinished(const FinishedFile& file);
// A track read whole (whether or not its file is then put in place): its
// checksums, which the parent takes to the database and into the rip's log.
void reportWorkerChecksums(const TrackChecksums& sums);
// A track's loudness measured as it was encoded, as one line of text (its
// form is the tagging room's), for the album's ReplayGain.
void reportWorkerLoudness(const std::string& measurement);
// Its command's last word, when the command succeeded.
void reportWorkerSucceeded();
// The task is over (its command returned `exitCode`): the worker waits for
// the next one.
void reportWorkerTaskEnded(int exitCode);

// In a worker: the next task's host command, read from stdin; false once the
// parent has no more (its end of the pipe closed) or stdin cannot be read.
bool readWorkerTask(std::vector<std::string>& args);
// In the parent: the line, its end included, that hands `args` to a worker.
// Any bytes may be in an argument: blanks, line ends and '%' are written as
// %XX, and an argument may be empty.
std::string workerTaskLine(const std::vector<std::string>& args);

// One line of a worker's output as its parent reads it.
struct WorkerLine {
    enum Kind {
        Text,
        Progress,
        Temporary,
        Finished,
        Checksums,
        Loudness,
        Succeeded,
        TaskEnded
    } kind = Text;
    uint64_t frames = 0;      // Progress
    int exitCode = 0;         // TaskEnded
    std::wstring temporary;   // Temporary
    FinishedFile finished;    // Finished
    TrackChecksums checksums; // Checksums
    std::string loudness;     // Loudness
};
// A line without its line end; a report that does not parse is Text.
WorkerLine readWorkerLine(const std::string& line);

// The arguments of a worker's command line, for these handles.
std::vector<std::string> workerArguments(HANDLE stopEvent, HANDLE parentProcess, HANDLE endedEvent);

// What the parent read of a worker's track in the extraction log, handed
// to the worker as one argument: a worker reads no log, so a log moved or
// rewritten while the disc is ripped cannot change what its tracks are
// held against. False for a text that does not parse.
std::string loggedTrackText(const LoggedTrack& track);
bool readLoggedTrackText(const std::string& text, LoggedTrack& track);
