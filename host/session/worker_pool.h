// Several files encoded at once, each in a worker process of its own: this
// program again, started as a worker (worker_link.h) on one file's command.
// Processes rather than threads: the plug-in expects one call at a time from
// its host, and LAME rewrites tables shared by all its streams each time a
// stream is set up, so only separate processes, each with its own plug-in
// loaded, keep every file exactly as it comes out alone. Each worker runs the
// host's own one-file job, with every rule it keeps for its output.
#pragma once

#include "console/batch_count.h"
#include "console/worker_link.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct WorkerTask {
    std::string name;              // the file the task writes (or what it reads)
    bool writesFile = true;        // false: done on the worker's word alone
    std::string subject;           // what it is made from, for messages: "track 3", "a.wav"
    std::vector<std::string> args; // the host command for this one file
    uint64_t frames = 0;           // how much audio it encodes
    size_t group = 0;              // the disc it is of, in a batch of several
};

// What one task's worker said of its work, for a parent that keeps its own
// account of the tasks (rip's log).
struct WorkerReport {
    bool done = false;                       // the task counted as done
    FinishedFile finished;                   // the file put in place, when done and it writes one
    std::optional<TrackChecksums> checksums; // a rip's, once the worker read its track
};

// Runs every task, at most `parallel` at once, the longest first. Each task's
// messages and summary line are printed when it and every task before it are
// done, so they come in task order; one progress line stands for the batch
// meanwhile ("tracks" or "files" names what it counts; with `groupNoun`,
// "discs", it counts the tasks' groups too, each done when all its tasks
// are: "1/3 discs, 5/21 tracks, ..."). A task counts as done
// only when its worker reports that it succeeded, and one that writes a file
// only when the worker reported it finished and the file at its name is the
// one reported; a worker that ends otherwise fails its task, and its
// temporary is removed. Ctrl+C stops every worker, each closing its file and
// removing its temporary (one that has not ended two seconds later, held
// still or hung, is ended by force and its task fails); tasks not yet
// started are not. `reports`, when
// given, gets one a task, in task order.
BatchCount runInWorkers(const std::vector<WorkerTask>& tasks, int parallel, const std::string& noun,
                        const std::string& groupNoun = "",
                        std::vector<WorkerReport>* reports = nullptr);
