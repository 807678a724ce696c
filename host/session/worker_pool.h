// Several files encoded at once, by worker processes: this program again,
// started as a worker (worker_link.h), each taking one file's command after
// another. Processes rather than threads: the plug-in expects one call at a
// time from its host, and LAME rewrites tables shared by all its streams each
// time a stream is set up, so only separate processes, each with its own
// plug-in loaded, keep every file exactly as it comes out alone. Each task
// runs the host's own one-file job, with every rule it keeps for its output,
// and loads the plug-in for itself, as a process of its own would.
#pragma once

#include "console/batch_count.h"
#include "console/worker_link.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
    std::string loudness; // the track's, as the worker measured it (tagging/loudness.h)
};

// Worker processes started before their tasks are known, each on a thread
// of its own, while this one goes on finding what the tasks are to be: Wine
// takes about 0.2 s to bring fifteen up. runInWorkers takes them up; those
// it never takes end with this object. None is started where workers cannot
// be started side by side (XP), or with a count below 2.
class WorkersAhead {
  public:
    explicit WorkersAhead(int count);
    ~WorkersAhead();
    WorkersAhead(const WorkersAhead&) = delete;
    WorkersAhead& operator=(const WorkersAhead&) = delete;

  private:
    friend BatchCount runInWorkers(const std::vector<WorkerTask>&, int, const std::string&,
                                   const std::string&, std::vector<WorkerReport>*, WorkersAhead*);
    struct Started;
    std::unique_ptr<Started> started_;
};

// Runs every task, the longest first, on at most `parallel` worker
// processes, each given its next task once it has ended the one before;
// when none is left, a worker's input is closed and it ends. Each task's
// messages and summary line are printed when it and every task before it
// are done, so they come in task order; one progress line stands for the
// batch meanwhile ("tracks" or "files" names what it counts; with
// `groupNoun`, "discs", it counts the tasks' groups too, each done when all
// its tasks are: "1/3 discs, 5/21 tracks, ..."). A task counts as done only
// when its worker reports that it succeeded, and one that writes a file only
// when the worker reported it finished and the file at its name is the one
// reported. A worker that ends in the middle of a task fails that task
// alone, and its temporary is removed; a fresh worker takes its place for
// the tasks left. Ctrl+C stops every worker, each closing its file and
// removing its temporary (one that has not ended two seconds later, held
// still or hung, is ended by force and its task fails); tasks not yet
// started are not. The workers have all ended when this returns.
// `reports`, when given, gets one a task, in task order. With `ahead`, the
// workers it started run the tasks (at most as many at once as it started),
// unless they were taken up before.
BatchCount runInWorkers(const std::vector<WorkerTask>& tasks, int parallel, const std::string& noun,
                        const std::string& groupNoun = "",
                        std::vector<WorkerReport>* reports = nullptr,
                        WorkersAhead* ahead = nullptr);
