#include "session/worker_pool.h"

#include "console/batch_progress.h"
#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/worker_link.h"
#include "files/file_identity.h"
#include "files/temporary_file.h"
#include "platform/owned_handle.h"
#include "platform/parallel_work.h"
#include "platform/program_path.h"
#include "platform/unicode_text.h"
#include "platform/windows_error.h"
#include "session/handle_inheritance.h"
#include "session/worker_job.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace {

constexpr DWORD kPollMs = 100;
// A worker asked to stop closes its file within a block or two; one that has
// not ended after this is held still (stopped, hung) and is ended by force.
constexpr DWORD kStopGraceMs = 2000;

// Quoted as the C runtime splits a command line: backslashes count only
// before a quote, where each is doubled.
std::wstring quoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

constexpr size_t kNoTask = static_cast<size_t>(-1);
// Room in a worker's stdin for any task's line, so that handing one out
// never waits on the worker.
constexpr DWORD kTaskPipeBytes = 1 << 16;
// A worker's reports run to tens of kilobytes a track (its loudness blocks
// for the album's gain, its offset windows with --accuraterip). Through a
// pipe of the system's small default size, a worker would wait on each such
// write until the parent's next look at its pipe, up to kPollMs, with its
// processor idle meanwhile: a library rip took 6 % longer that way.
constexpr DWORD kReportPipeBytes = 1 << 20;

// One task: everything its worker printed and reported of it.
struct Run {
    std::string outputLines;
    std::string errorText;
    uint64_t framesDone = 0;
    std::wstring temporary; // as the worker reported it
    bool reportedFinished = false;
    FinishedFile finished;
    std::optional<TrackChecksums> checksums;
    std::string loudness;
    bool reportedSucceeded = false;
    bool started = false; // handed to a worker
    bool finishedRunning = false;
    bool ok = false;
};

// One worker process from its start to its end, and the task it is on.
struct Worker {
    OwnedHandle process;
    DWORD processId = 0;
    OwnedHandle tasks;  // our end of its stdin; closed once it is to take no more
    OwnedHandle output; // our end of its stdout
    OwnedHandle errors; // our end of its stderr
    std::string outputPending;
    size_t task = kNoTask;
    bool forcedToEnd = false; // after a stop it did not heed

    bool running() const { return process.valid(); }
    bool idle() const { return running() && task == kNoTask && tasks.valid(); }
};

// Everything now waiting in a pipe; false once the pipe has no writer left.
bool drain(HANDLE pipe, std::string& into) {
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr))
            return false;
        if (waiting == 0)
            return true;
        std::string chunk(waiting, '\0');
        DWORD got = 0;
        if (!ReadFile(pipe, &chunk[0], waiting, &got, nullptr))
            return false;
        into.append(chunk, 0, got);
    }
}

// A report taken into its task's account; false for a line to be printed.
bool takeReport(const WorkerLine& read, Run& run) {
    switch (read.kind) {
    case WorkerLine::Progress:
        run.framesDone = read.frames;
        return true;
    case WorkerLine::Temporary:
        run.temporary = read.temporary;
        return true;
    case WorkerLine::Finished:
        run.reportedFinished = true;
        run.finished = read.finished;
        return true;
    case WorkerLine::Checksums:
        run.checksums = read.checksums;
        return true;
    case WorkerLine::Loudness:
        run.loudness = read.loudness;
        return true;
    case WorkerLine::Succeeded:
        run.reportedSucceeded = true;
        return true;
    case WorkerLine::TaskEnded:
    case WorkerLine::Text:
        break;
    }
    return false;
}

// Both ends ours alone; the worker's end is made inheritable only for the
// moment its worker is created (Pool::start), so no other worker gets it.
bool makePipe(OwnedHandle& reading, OwnedHandle& writing, DWORD bytes = 0) {
    return CreatePipe(reading.out(), writing.out(), nullptr, bytes) != 0;
}

bool inheritable(const OwnedHandle& handle) {
    return SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
}

// Why an ended task does not count, or "" when it does.
std::string proofMissing(const WorkerTask& task, const Run& run, DWORD exitCode) {
    const bool saidWhy = exitCode != 0 && !run.errorText.empty();
    const std::string notFinished = "the worker for " + task.subject + " ended without finishing" +
                                    (task.writesFile ? "; " + task.name + " was not written" : "");
    if (!run.reportedSucceeded || (task.writesFile && !run.reportedFinished))
        return saidWhy ? std::string() : notFinished;
    if (!task.writesFile)
        return std::string();
    if (run.finished.path != task.name)
        return "the worker for " + task.subject + " finished " + run.finished.path +
               " instead of " + task.name;
    FileIdentity identity;
    uint64_t size = 0;
    if (!identifyFile(task.name, identity, size) || !(identity == run.finished.identity) ||
        size != run.finished.size)
        return task.name + " is not the file its worker finished (" +
               std::to_string(run.finished.size) + " bytes): it was removed or replaced meanwhile";
    return std::string();
}

// The worker processes, and what each inherits to stay in touch with this
// one: the stop and ended events, and this process's handle.
struct Crew {
    std::vector<Worker> workers;
    OwnedHandle stop, parent, ended;
    OwnedHandle starting; // the thread starting them ahead, while it runs

    explicit Crew(size_t count) : workers(count) {}

    Outcome prepare() {
        // First: whatever this process holds now stays out of the workers.
        stopInheritingHandles();
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        stop.reset(CreateEventW(&inherited, TRUE, FALSE, nullptr));
        ended.reset(CreateEventW(&inherited, FALSE, FALSE, nullptr));
        HANDLE process = nullptr;
        if (stop.get() == nullptr || ended.get() == nullptr ||
            !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                             &process, SYNCHRONIZE, TRUE, 0))
            return Outcome::failure("cannot prepare the worker processes: " +
                                    windowsErrorText(GetLastError()));
        parent.reset(process);
        return Outcome::success();
    }

    // Wine takes some 30 ms to start a process, most of it spent waiting
    // for the new one to come up, and a new one some 100 ms more to reach
    // its first line: workers started one after another leave the last
    // one's processor idle for half a second. So the first starts alone, the
    // others each on a thread of their own at the same time. (With the first
    // among them too, Wine 8 left a worker listed after its parent had ended
    // in about one run in five of the tests that end a parent; never with
    // the first alone.) Where a worker's handles cannot be listed for it
    // (XP), one worker's pipes would reach another, and they start in turn.
    // One that did not start here is tried again by the pool, which fails
    // its task if it still cannot start.
    void startAtOnce() {
        std::string error;
        if (workers.size() < 2 || !inheritedHandlesAreListed() || !start(workers[0], error))
            return;
        const size_t others = workers.size() - 1;
        forEachInParallel(others, static_cast<int>(others), [&](size_t i) {
            std::string notYet;
            start(workers[i + 1], notYet);
        });
    }

    static DWORD WINAPI startingAhead(void* crew) {
        static_cast<Crew*>(crew)->startAtOnce();
        return 0;
    }

    void waitUntilStarted() {
        if (starting.valid())
            WaitForSingleObject(starting.get(), INFINITE);
        starting.reset();
    }

    bool start(Worker& worker, std::string& error) {
        OwnedHandle theirTasks, theirOutput, theirErrors;
        if (!makePipe(theirTasks, worker.tasks, kTaskPipeBytes) ||
            !makePipe(worker.output, theirOutput, kReportPipeBytes) ||
            !makePipe(worker.errors, theirErrors) || !inheritable(theirTasks) ||
            !inheritable(theirOutput) || !inheritable(theirErrors)) {
            error = windowsErrorText(GetLastError());
            return false;
        }
        std::wstring commandLine = quoteArgument(modulePath());
        for (const std::string& arg : workerArguments(stop.get(), parent.get(), ended.get()))
            commandLine += L" " + quoteArgument(widen(arg));
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = theirTasks.get();
        startup.hStdOutput = theirOutput.get();
        startup.hStdError = theirErrors.get();
        PROCESS_INFORMATION process = {};
        const std::vector<HANDLE> inherited = {stop.get(),        parent.get(),
                                               ended.get(),       theirTasks.get(),
                                               theirOutput.get(), theirErrors.get()};
        if (!startContainedWorker(inherited, commandLine, startup, process)) {
            error = windowsErrorText(GetLastError());
            worker.tasks.reset();
            worker.output.reset();
            worker.errors.reset();
            return false;
        }
        // The worker's ends close here: from now on only the worker holds them.
        CloseHandle(process.hThread);
        worker.process.reset(process.hProcess);
        worker.processId = process.dwProcessId;
        return true;
    }

    // Those that never had a task: told there is none, they end; one that
    // has not within the grace is ended by force.
    void endIdle() {
        for (Worker& worker : workers)
            worker.tasks.reset();
        const DWORD askedAt = GetTickCount();
        for (Worker& worker : workers) {
            if (!worker.running())
                continue;
            const DWORD waited = GetTickCount() - askedAt;
            if (WaitForSingleObject(worker.process.get(),
                                    waited < kStopGraceMs ? kStopGraceMs - waited : 0) !=
                WAIT_OBJECT_0)
                TerminateProcess(worker.process.get(), kExitFailed);
            worker.process.reset();
        }
    }
};

class Pool {
  public:
    // With `ahead`, the workers started already; their number, not
    // `parallel`, is then how many run at once.
    Pool(const std::vector<WorkerTask>& tasks, size_t parallel, const std::string& noun,
         const std::string& groupNoun, Crew* ahead)
        : tasks_(tasks), runs_(tasks.size()),
          ownCrew_(ahead != nullptr ? nullptr
                                    : std::make_unique<Crew>(std::min(parallel, tasks.size()))),
          crew_(ahead != nullptr ? *ahead : *ownCrew_), workers_(crew_.workers), noun_(noun),
          groupNoun_(groupNoun) {}

    Outcome prepare() { return startedAhead() ? Outcome::success() : crew_.prepare(); }

    // Hands out the longest files first, to at most as many workers as may
    // run at once, and prints each file's output in the order of the tasks,
    // as they finish.
    BatchCount run() {
        const std::vector<size_t> order = longestFirst();
        BatchProgress progress(noun_, tasks_.size(), totalFrames());
        if (!groupNoun_.empty())
            progress.countGroups(groupNoun_, groupCount());
        if (startedAhead())
            crew_.waitUntilStarted();
        else
            crew_.startAtOnce();
        size_t nextToStart = 0, printed = 0;
        bool stopping = false;
        DWORD stopAskedAt = 0;
        while (printed < tasks_.size()) {
            if (!stopping && interrupted()) {
                stopping = true;
                stopAskedAt = GetTickCount();
                SetEvent(crew_.stop.get());
                endTaskInputs(); // an idle worker ends now, a busy one after its task
            }
            if (!stopping)
                handOut(order, nextToStart);
            if (stopping && workersRunning() == 0)
                break;
            if (stopping && GetTickCount() - stopAskedAt >= kStopGraceMs)
                endThoseStillRunning();
            waitForAny();
            collect();
            printed = printInOrder(printed, progress);
            progress.update(filesFinished(), framesDone(), groupsDone());
        }
        progress.clear();
        // After a stop: what finished is printed in order; what never ran is
        // counted apart.
        for (; printed < runs_.size(); ++printed)
            if (runs_[printed].finishedRunning)
                print(runs_[printed]);
        letWorkersEnd();
        return counted(stopping);
    }

    // One a task, in task order, once run() is over.
    std::vector<WorkerReport> reports() const {
        std::vector<WorkerReport> reports;
        for (const Run& run : runs_)
            reports.push_back(WorkerReport{run.ok, run.ok ? run.finished : FinishedFile{},
                                           run.checksums, run.loudness});
        return reports;
    }

  private:
    bool startedAhead() const { return ownCrew_ == nullptr; }

    std::vector<size_t> longestFirst() const {
        std::vector<size_t> order(tasks_.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            return tasks_[a].frames > tasks_[b].frames;
        });
        return order;
    }

    size_t groupCount() const {
        size_t groups = 0;
        for (const WorkerTask& task : tasks_)
            groups = std::max(groups, task.group + 1);
        return groups;
    }

    // The groups whose every task has finished, well or not.
    size_t groupsDone() const {
        if (groupNoun_.empty())
            return 0;
        std::vector<bool> open(groupCount(), false);
        for (size_t i = 0; i < tasks_.size(); ++i)
            if (!runs_[i].finishedRunning)
                open[tasks_[i].group] = true;
        return static_cast<size_t>(std::count(open.begin(), open.end(), false));
    }

    uint64_t totalFrames() const {
        uint64_t frames = 0;
        for (const WorkerTask& task : tasks_)
            frames += task.frames;
        return frames;
    }

    size_t filesFinished() const {
        return static_cast<size_t>(std::count_if(
            runs_.begin(), runs_.end(), [](const Run& run) { return run.finishedRunning; }));
    }

    // A failed file's audio is not done; a running one's so far.
    uint64_t framesDone() const {
        uint64_t frames = 0;
        for (size_t i = 0; i < runs_.size(); ++i)
            frames += runs_[i].finishedRunning ? (runs_[i].ok ? tasks_[i].frames : 0)
                                               : runs_[i].framesDone;
        return frames;
    }

    size_t workersRunning() const {
        return static_cast<size_t>(std::count_if(workers_.begin(), workers_.end(),
                                                 [](const Worker& w) { return w.running(); }));
    }

    // The next tasks to every worker without one, each started first where
    // none runs; once none is left, a worker's input is closed, and it ends.
    void handOut(const std::vector<size_t>& order, size_t& nextToStart) {
        for (Worker& worker : workers_) {
            if (worker.running() && !worker.idle())
                continue;
            if (nextToStart == order.size()) {
                worker.tasks.reset();
                continue;
            }
            while (!worker.running() && nextToStart < order.size()) {
                const size_t task = order[nextToStart];
                std::string error;
                if (crew_.start(worker, error))
                    break;
                failToStart(tasks_[task], runs_[task], error);
                ++nextToStart;
            }
            if (worker.idle() && nextToStart < order.size())
                give(worker, order[nextToStart++]);
        }
    }

    // Takes in what the workers wrote, ends the tasks they have ended, and
    // lets go of those that have ended themselves.
    void collect() {
        for (Worker& worker : workers_) {
            if (!worker.running())
                continue;
            takeOutput(worker);
            if (WaitForSingleObject(worker.process.get(), 0) == WAIT_OBJECT_0)
                workerEnded(worker);
        }
    }

    // The worker's reports are taken out; the rest is kept for printing in
    // turn. Its stderr belongs to the task it is on: it is handed its next
    // one only after it ended this one.
    void takeOutput(Worker& worker) {
        drain(worker.output.get(), worker.outputPending);
        size_t start = 0;
        for (size_t end; (end = worker.outputPending.find('\n', start)) != std::string::npos;
             start = end + 1) {
            // The worker's stdout is in text mode: its lines end in CR LF.
            std::string line = worker.outputPending.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (worker.task == kNoTask)
                continue; // nothing of a task: nothing to print
            const WorkerLine read = readWorkerLine(line);
            Run& run = runs_[worker.task];
            if (read.kind == WorkerLine::TaskEnded) {
                drain(worker.errors.get(), run.errorText);
                endTask(worker, static_cast<DWORD>(read.exitCode));
            } else if (!takeReport(read, run)) {
                run.outputLines += line + "\n";
            }
        }
        worker.outputPending.erase(0, start);
        std::string errors;
        drain(worker.errors.get(), worker.task == kNoTask ? errors : runs_[worker.task].errorText);
    }

    // The worker's process has ended: the task it was on (if any) ends with
    // it, with whatever it wrote before it ended.
    void workerEnded(Worker& worker) {
        takeOutput(worker);
        if (worker.task != kNoTask) {
            if (!worker.outputPending.empty())
                runs_[worker.task].outputLines += worker.outputPending + "\n";
            DWORD exitCode = 1;
            GetExitCodeProcess(worker.process.get(), &exitCode);
            endTask(worker, exitCode);
        }
        worker.outputPending.clear();
        worker.process.reset();
        worker.tasks.reset();
        worker.output.reset();
        worker.errors.reset();
        worker.forcedToEnd = false;
    }

    // The task's file counts only as proven. The worker's process handle is
    // still held, so no other process can have taken its id, which its
    // temporary's name carries.
    void endTask(Worker& worker, DWORD exitCode) {
        const WorkerTask& task = tasks_[worker.task];
        Run& run = runs_[worker.task];
        const std::string missing = proofMissing(task, run, exitCode);
        run.ok = missing.empty() && exitCode == 0;
        if (!missing.empty())
            run.errorText += "vantrel-host: " + missing + "\n";
        if (!run.ok && !run.reportedFinished && !run.temporary.empty())
            removeTemporaryOf(run.temporary, worker.processId);
        run.finishedRunning = true;
        worker.task = kNoTask;
    }

    // Prints the finished files that no unfinished one comes before; the
    // first not printed.
    size_t printInOrder(size_t printed, BatchProgress& progress) const {
        while (printed < runs_.size() && runs_[printed].finishedRunning) {
            progress.clear();
            print(runs_[printed++]);
        }
        return printed;
    }

    BatchCount counted(bool stopping) const {
        BatchCount count;
        count.files = tasks_.size();
        count.interrupted = stopping;
        for (const Run& run : runs_) {
            count.done += run.ok ? 1 : 0;
            count.failed += !run.ok && run.finishedRunning ? 1 : 0;
            count.notStarted += run.finishedRunning ? 0 : 1;
        }
        return count;
    }

    void failToStart(const WorkerTask& task, Run& run, const std::string& reason) {
        run.errorText = "vantrel-host: " + task.name +
                        " was not written: cannot start a worker process: " + reason + "\n";
        run.finishedRunning = true; // and never running
    }

    // The task's command to the worker, as one line on its stdin. A worker
    // that cannot be given it is ended, and the task fails with its end.
    void give(Worker& worker, size_t task) {
        const std::string line = workerTaskLine(tasks_[task].args);
        runs_[task].started = true;
        worker.task = task;
        DWORD written = 0;
        if (WriteFile(worker.tasks.get(), line.data(), static_cast<DWORD>(line.size()), &written,
                      nullptr) &&
            written == line.size())
            return;
        runs_[task].errorText +=
            "vantrel-host: " + tasks_[task].subject +
            " could not be handed to its worker: " + windowsErrorText(GetLastError()) + "\n";
        TerminateProcess(worker.process.get(), kExitFailed);
    }

    // No more tasks: each worker ends once it has finished the one it is on.
    void endTaskInputs() {
        for (Worker& worker : workers_)
            worker.tasks.reset();
    }

    // Each worker still running after a stop's grace, ended by force; its
    // task fails (and its temporary goes) when its end is collected.
    void endThoseStillRunning() {
        for (Worker& worker : workers_) {
            if (!worker.running() || worker.forcedToEnd)
                continue;
            TerminateProcess(worker.process.get(), kExitFailed);
            worker.forcedToEnd = true;
            if (worker.task == kNoTask)
                continue;
            const WorkerTask& task = tasks_[worker.task];
            runs_[worker.task].errorText +=
                "vantrel-host: the worker for " + task.subject + " did not stop within " +
                std::to_string(kStopGraceMs / 1000) + " s of being asked and was ended" +
                (task.writesFile && !runs_[worker.task].reportedFinished
                     ? "; " + task.name + " was not written"
                     : "") +
                "\n";
        }
    }

    // Every task is over: the workers, told there is no more, end; one that
    // has not ended within the grace (held still, hung) is ended by force.
    void letWorkersEnd() {
        endTaskInputs();
        const DWORD askedAt = GetTickCount();
        while (workersRunning() > 0) {
            if (GetTickCount() - askedAt >= kStopGraceMs)
                endThoseStillRunning();
            waitForAny();
            collect();
        }
    }

    // Until a worker ends or a task ends (the workers set the crew's `ended`), or the
    // next look is due.
    void waitForAny() {
        std::vector<HANDLE> handles = {crew_.ended.get()};
        for (const Worker& worker : workers_)
            if (worker.running() && handles.size() < MAXIMUM_WAIT_OBJECTS)
                handles.push_back(worker.process.get());
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, kPollMs);
    }

    static void print(const Run& run) {
        if (!run.errorText.empty())
            writeText(stderr, run.errorText);
        if (!run.outputLines.empty())
            writeText(stdout, run.outputLines);
    }

    const std::vector<WorkerTask>& tasks_;
    std::vector<Run> runs_;
    std::unique_ptr<Crew> ownCrew_; // none when started ahead
    Crew& crew_;
    std::vector<Worker>& workers_; // at most so many run at once
    std::string noun_;
    std::string groupNoun_;
};

} // namespace

struct WorkersAhead::Started {
    explicit Started(size_t count) : crew(count) {}
    Crew crew;
    bool taken = false; // by a pool, which ends them
};

WorkersAhead::WorkersAhead(int count) {
    if (count < 2 || !inheritedHandlesAreListed())
        return;
    auto started = std::make_unique<Started>(static_cast<size_t>(count));
    if (!started->crew.prepare().ok)
        return;
    started->crew.starting.reset(
        CreateThread(nullptr, 0, Crew::startingAhead, &started->crew, 0, nullptr));
    if (!started->crew.starting.valid())
        return;
    started_ = std::move(started);
}

WorkersAhead::~WorkersAhead() {
    if (started_ == nullptr)
        return;
    started_->crew.waitUntilStarted();
    if (!started_->taken)
        started_->crew.endIdle();
}

BatchCount runInWorkers(const std::vector<WorkerTask>& tasks, int parallel, const std::string& noun,
                        const std::string& groupNoun, std::vector<WorkerReport>* reports,
                        WorkersAhead* ahead) {
    Crew* started = nullptr;
    if (ahead != nullptr && ahead->started_ != nullptr && !ahead->started_->taken) {
        ahead->started_->taken = true;
        started = &ahead->started_->crew;
    }
    Pool pool(tasks, static_cast<size_t>(parallel < 1 ? 1 : parallel), noun, groupNoun, started);
    const Outcome prepared = pool.prepare();
    if (!prepared.ok) {
        printError(prepared.error);
        BatchCount count;
        count.files = count.failed = tasks.size();
        if (reports != nullptr)
            reports->assign(tasks.size(), WorkerReport{});
        return count;
    }
    const BatchCount count = pool.run();
    if (reports != nullptr)
        *reports = pool.reports();
    return count;
}
