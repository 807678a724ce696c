#include "session/worker_pool.h"

#include "console/batch_progress.h"
#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/worker_link.h"
#include "files/file_identity.h"
#include "files/temporary_file.h"
#include "platform/owned_handle.h"
#include "platform/program_path.h"
#include "platform/unicode_text.h"
#include "platform/windows_error.h"
#include "session/handle_inheritance.h"
#include "session/worker_job.h"

#include <windows.h>

#include <algorithm>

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

// One task: its process while it runs, and everything it printed and reported.
struct Run {
    OwnedHandle process;
    DWORD processId = 0;
    OwnedHandle output; // our end of its stdout
    OwnedHandle errors; // our end of its stderr
    std::string outputPending;
    std::string outputLines;
    std::string errorText;
    uint64_t framesDone = 0;
    std::wstring temporary; // as the worker reported it
    bool reportedFinished = false;
    FinishedFile finished;
    std::optional<TrackChecksums> checksums;
    std::string loudness;
    bool reportedSucceeded = false;
    bool started = false;
    bool finishedRunning = false;
    bool forcedToEnd = false; // after a stop it did not heed
    bool ok = false;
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

// The worker's reports are taken out; the rest is kept for printing in turn.
void takeOutput(Run& run) {
    drain(run.output.get(), run.outputPending);
    size_t start = 0;
    for (size_t end; (end = run.outputPending.find('\n', start)) != std::string::npos;
         start = end + 1) {
        // The worker's stdout is in text mode: its lines end in CR LF.
        std::string line = run.outputPending.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const WorkerLine read = readWorkerLine(line);
        switch (read.kind) {
        case WorkerLine::Progress:
            run.framesDone = read.frames;
            break;
        case WorkerLine::Temporary:
            run.temporary = read.temporary;
            break;
        case WorkerLine::Finished:
            run.reportedFinished = true;
            run.finished = read.finished;
            break;
        case WorkerLine::Checksums:
            run.checksums = read.checksums;
            break;
        case WorkerLine::Loudness:
            run.loudness = read.loudness;
            break;
        case WorkerLine::Succeeded:
            run.reportedSucceeded = true;
            break;
        case WorkerLine::Text:
            run.outputLines += line + "\n";
            break;
        }
    }
    run.outputPending.erase(0, start);
    drain(run.errors.get(), run.errorText);
}

// Both ends ours alone; the worker's end is made inheritable only for the
// moment its worker is created (Pool::start), so no other worker gets it.
bool makePipe(OwnedHandle& ours, OwnedHandle& theirs) {
    return CreatePipe(ours.out(), theirs.out(), nullptr, 0) != 0;
}

bool inheritable(const OwnedHandle& handle) {
    return SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
}

// Why an ended worker's task does not count, or "" when it does.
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

class Pool {
  public:
    Pool(const std::vector<WorkerTask>& tasks, const std::string& noun,
         const std::string& groupNoun)
        : tasks_(tasks), runs_(tasks.size()), noun_(noun), groupNoun_(groupNoun) {}

    Outcome prepare() {
        // First: whatever this process holds now stays out of the workers.
        stopInheritingHandles();
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        stop_.reset(CreateEventW(&inherited, TRUE, FALSE, nullptr));
        HANDLE parent = nullptr;
        if (stop_.get() == nullptr ||
            !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &parent,
                             SYNCHRONIZE, TRUE, 0))
            return Outcome::failure("cannot prepare the worker processes: " +
                                    windowsErrorText(GetLastError()));
        parent_.reset(parent);
        nul_.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr));
        return Outcome::success();
    }

    // Starts the longest files first, at most `parallel` at a time, and
    // prints each file's output in the order of the tasks, as they finish.
    BatchCount run(int parallel) {
        const std::vector<size_t> order = longestFirst();
        BatchProgress progress(noun_, tasks_.size(), totalFrames());
        if (!groupNoun_.empty())
            progress.countGroups(groupNoun_, groupCount());
        size_t nextToStart = 0, printed = 0;
        bool stopping = false;
        DWORD stopAskedAt = 0;
        while (printed < tasks_.size()) {
            if (!stopping && interrupted()) {
                stopping = true;
                stopAskedAt = GetTickCount();
                SetEvent(stop_.get());
            }
            if (!stopping)
                startUpTo(static_cast<size_t>(parallel), order, nextToStart);
            if (stopping && running_ == 0)
                break;
            if (stopping && GetTickCount() - stopAskedAt >= kStopGraceMs)
                endThoseStillRunning();
            waitForAny();
            const Finished finished = collectFinished();
            printed = printInOrder(printed, progress);
            progress.update(finished.files, finished.frames, groupsDone());
        }
        progress.clear();
        // After a stop: what finished is printed in order; what never ran is
        // counted apart.
        for (; printed < runs_.size(); ++printed)
            if (runs_[printed].finishedRunning)
                print(runs_[printed]);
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
    // How much of the batch is behind it.
    struct Finished {
        size_t files = 0;
        uint64_t frames = 0;
    };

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

    void startUpTo(size_t parallel, const std::vector<size_t>& order, size_t& nextToStart) {
        while (nextToStart < order.size() && running_ < parallel) {
            Run& run = runs_[order[nextToStart]];
            start(tasks_[order[nextToStart]], run);
            ++nextToStart;
            if (run.started)
                ++running_;
        }
    }

    // Takes in what the workers wrote, and finishes those that have ended.
    Finished collectFinished() {
        Finished finished;
        for (size_t i = 0; i < runs_.size(); ++i) {
            Run& run = runs_[i];
            if (run.started && !run.finishedRunning) {
                takeOutput(run);
                if (WaitForSingleObject(run.process.get(), 0) == WAIT_OBJECT_0) {
                    finish(tasks_[i], run);
                    --running_;
                }
            }
            // A failed file's audio is not done; a running one's so far.
            finished.files += run.finishedRunning ? 1 : 0;
            finished.frames +=
                run.finishedRunning ? (run.ok ? tasks_[i].frames : 0) : run.framesDone;
        }
        return finished;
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

    void start(const WorkerTask& task, Run& run) {
        OwnedHandle theirOutput, theirErrors;
        if (!makePipe(run.output, theirOutput) || !makePipe(run.errors, theirErrors) ||
            !inheritable(theirOutput) || !inheritable(theirErrors)) {
            failToStart(task, run, windowsErrorText(GetLastError()));
            return;
        }
        std::wstring commandLine = quoteArgument(modulePath());
        std::vector<std::string> args = workerArguments(stop_.get(), parent_.get());
        args.insert(args.end(), task.args.begin(), task.args.end());
        for (const std::string& arg : args)
            commandLine += L" " + quoteArgument(widen(arg));
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nul_.get();
        startup.hStdOutput = theirOutput.get();
        startup.hStdError = theirErrors.get();
        PROCESS_INFORMATION process = {};
        const std::vector<HANDLE> inherited = {stop_.get(), parent_.get(), nul_.get(),
                                               theirOutput.get(), theirErrors.get()};
        if (!startContainedWorker(inherited, commandLine, startup, process)) {
            failToStart(task, run, windowsErrorText(GetLastError()));
            return;
        }
        // The worker's ends close here: from now on only the worker holds them.
        CloseHandle(process.hThread);
        run.process.reset(process.hProcess);
        run.processId = process.dwProcessId;
        run.started = true;
    }

    void failToStart(const WorkerTask& task, Run& run, const std::string& reason) {
        run.errorText = "vantrel-host: " + task.name +
                        " was not written: cannot start a worker process: " + reason + "\n";
        run.finishedRunning = true; // and never running
        run.output.reset();
        run.errors.reset();
    }

    // Each worker still running after a stop's grace, ended by force; its
    // task fails (and its temporary goes) when its end is collected.
    void endThoseStillRunning() {
        for (size_t i = 0; i < runs_.size(); ++i) {
            Run& run = runs_[i];
            if (!run.started || run.finishedRunning || run.forcedToEnd)
                continue;
            TerminateProcess(run.process.get(), kExitFailed);
            run.forcedToEnd = true;
            run.errorText += "vantrel-host: the worker for " + tasks_[i].subject +
                             " did not stop within " + std::to_string(kStopGraceMs / 1000) +
                             " s of being asked and was ended" +
                             (tasks_[i].writesFile && !run.reportedFinished
                                  ? "; " + tasks_[i].name + " was not written"
                                  : "") +
                             "\n";
        }
    }

    void waitForAny() {
        std::vector<HANDLE> handles;
        for (const Run& run : runs_)
            if (run.started && !run.finishedRunning && handles.size() < MAXIMUM_WAIT_OBJECTS)
                handles.push_back(run.process.get());
        if (handles.empty())
            Sleep(kPollMs);
        else
            WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                   kPollMs);
    }

    // The worker has ended: its file counts only as proven. The process
    // handle is still held, so no other process can have taken its id, which
    // its temporary's name carries.
    static void finish(const WorkerTask& task, Run& run) {
        takeOutput(run); // what the worker wrote before it ended
        if (!run.outputPending.empty())
            run.outputLines += run.outputPending + "\n";
        run.outputPending.clear();
        DWORD exitCode = 1;
        GetExitCodeProcess(run.process.get(), &exitCode);
        const std::string missing = proofMissing(task, run, exitCode);
        run.ok = missing.empty() && exitCode == 0;
        if (!missing.empty())
            run.errorText += "vantrel-host: " + missing + "\n";
        if (!run.ok && !run.reportedFinished && !run.temporary.empty())
            removeTemporaryOf(run.temporary, run.processId);
        run.finishedRunning = true;
        run.process.reset();
        run.output.reset();
        run.errors.reset();
    }

    static void print(const Run& run) {
        if (!run.errorText.empty())
            writeText(stderr, run.errorText);
        if (!run.outputLines.empty())
            writeText(stdout, run.outputLines);
    }

    const std::vector<WorkerTask>& tasks_;
    std::vector<Run> runs_;
    std::string noun_;
    std::string groupNoun_;
    size_t running_ = 0;
    OwnedHandle stop_, parent_, nul_;
};

} // namespace

BatchCount runInWorkers(const std::vector<WorkerTask>& tasks, int parallel, const std::string& noun,
                        const std::string& groupNoun, std::vector<WorkerReport>* reports) {
    Pool pool(tasks, noun, groupNoun);
    const Outcome prepared = pool.prepare();
    if (!prepared.ok) {
        printError(prepared.error);
        BatchCount count;
        count.files = count.failed = tasks.size();
        if (reports != nullptr)
            reports->assign(tasks.size(), WorkerReport{});
        return count;
    }
    const BatchCount count = pool.run(parallel < 1 ? 1 : parallel);
    if (reports != nullptr)
        *reports = pool.reports();
    return count;
}
