#include "session/worker_pool.h"

#include "console/batch_progress.h"
#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/worker_link.h"
#include "platform/unicode_text.h"
#include "platform/windows_error.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr DWORD kPollMs = 100;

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

std::wstring programPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() {
        reset();
        return &handle_;
    }
    void reset(HANDLE handle = nullptr) {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = handle;
    }

  private:
    HANDLE handle_ = nullptr;
};

// One task: its process while it runs, and everything it printed.
struct Run {
    Handle process;
    Handle output; // our end of its stdout
    Handle errors; // our end of its stderr
    std::string outputPending;
    std::string outputLines;
    std::string errorText;
    uint64_t framesDone = 0;
    bool started = false;
    bool finished = false;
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

// Progress lines are taken out; the rest is kept for printing in turn.
void takeOutput(Run& run) {
    drain(run.output.get(), run.outputPending);
    size_t start = 0;
    for (size_t end; (end = run.outputPending.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = run.outputPending.substr(start, end + 1 - start);
        if (line.compare(0, sizeof kProgressLinePrefix - 1, kProgressLinePrefix) == 0)
            run.framesDone =
                std::strtoull(line.c_str() + sizeof kProgressLinePrefix - 1, nullptr, 10);
        else
            run.outputLines += line;
    }
    run.outputPending.erase(0, start);
    drain(run.errors.get(), run.errorText);
}

bool makePipe(Handle& ours, Handle& theirs) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    if (!CreatePipe(ours.out(), theirs.out(), &inherited, 0))
        return false;
    // Only the worker's end goes to the worker.
    return SetHandleInformation(ours.get(), HANDLE_FLAG_INHERIT, 0) != 0;
}

class Pool {
  public:
    Pool(const std::vector<WorkerTask>& tasks, const std::string& noun)
        : tasks_(tasks), runs_(tasks.size()), noun_(noun) {}

    bool prepare(std::string& error) {
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        stop_.reset(CreateEventW(&inherited, TRUE, FALSE, nullptr));
        HANDLE parent = nullptr;
        if (stop_.get() == nullptr ||
            !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &parent,
                             SYNCHRONIZE, TRUE, 0)) {
            error = "cannot prepare the worker processes: " + windowsErrorText(GetLastError());
            return false;
        }
        parent_.reset(parent);
        nul_.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr));
        return true;
    }

    size_t run(int parallel) {
        std::vector<size_t> order(tasks_.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            return tasks_[a].frames > tasks_[b].frames;
        });
        uint64_t totalFrames = 0;
        for (const WorkerTask& task : tasks_)
            totalFrames += task.frames;
        BatchProgress progress(noun_, tasks_.size(), totalFrames);

        size_t nextToStart = 0, running = 0, printed = 0;
        bool stopping = false;
        while (printed < tasks_.size()) {
            if (!stopping && interrupted()) {
                stopping = true;
                SetEvent(stop_.get());
            }
            while (!stopping && nextToStart < order.size() &&
                   running < static_cast<size_t>(parallel)) {
                Run& run = runs_[order[nextToStart]];
                start(tasks_[order[nextToStart]], run);
                ++nextToStart;
                if (run.started)
                    ++running;
            }
            if (stopping && running == 0)
                break;
            waitForAny();
            size_t done = 0;
            uint64_t framesDone = 0;
            for (size_t i = 0; i < runs_.size(); ++i) {
                Run& run = runs_[i];
                if (run.started && !run.finished) {
                    takeOutput(run);
                    if (WaitForSingleObject(run.process.get(), 0) == WAIT_OBJECT_0) {
                        finish(run);
                        --running;
                    }
                }
                // A failed file's audio is not done; a running one's so far.
                done += run.finished ? 1 : 0;
                framesDone += run.finished ? (run.ok ? tasks_[i].frames : 0) : run.framesDone;
            }
            while (printed < runs_.size() && runs_[printed].finished) {
                progress.clear();
                print(runs_[printed++]);
            }
            progress.update(done, framesDone);
        }
        progress.clear();
        // After a stop: what finished is printed in order; what never ran is
        // counted with the failures.
        for (; printed < runs_.size(); ++printed)
            if (runs_[printed].finished)
                print(runs_[printed]);
        size_t failed = 0;
        for (const Run& run : runs_)
            failed += run.ok ? 0 : 1;
        if (stopping)
            printError("interrupted: " + std::to_string(tasks_.size() - nextToStart) + " of " +
                       std::to_string(tasks_.size()) + " " + noun_ + " were not started");
        return failed;
    }

  private:
    void start(const WorkerTask& task, Run& run) {
        Handle theirOutput, theirErrors;
        if (!makePipe(run.output, theirOutput) || !makePipe(run.errors, theirErrors)) {
            failToStart(task, run, windowsErrorText(GetLastError()));
            return;
        }
        std::wstring commandLine = quoteArgument(programPath());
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
        if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &process)) {
            failToStart(task, run, windowsErrorText(GetLastError()));
            return;
        }
        CloseHandle(process.hThread);
        run.process.reset(process.hProcess);
        run.started = true;
    }

    void failToStart(const WorkerTask& task, Run& run, const std::string& reason) {
        run.errorText = "vantrel-host: " + task.name +
                        " was not written: cannot start a worker process: " + reason + "\n";
        run.finished = true; // and never running
        run.output.reset();
        run.errors.reset();
    }

    void waitForAny() {
        std::vector<HANDLE> handles;
        for (const Run& run : runs_)
            if (run.started && !run.finished && handles.size() < MAXIMUM_WAIT_OBJECTS)
                handles.push_back(run.process.get());
        if (handles.empty())
            Sleep(kPollMs);
        else
            WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                   kPollMs);
    }

    static void finish(Run& run) {
        takeOutput(run); // what the worker wrote before it ended
        run.outputLines += run.outputPending;
        run.outputPending.clear();
        DWORD exitCode = 1;
        GetExitCodeProcess(run.process.get(), &exitCode);
        run.ok = exitCode == 0;
        run.finished = true;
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
    Handle stop_, parent_, nul_;
};

} // namespace

size_t runInWorkers(const std::vector<WorkerTask>& tasks, int parallel, const std::string& noun) {
    Pool pool(tasks, noun);
    std::string error;
    if (!pool.prepare(error)) {
        printError(error);
        return tasks.size();
    }
    return pool.run(parallel < 1 ? 1 : parallel);
}
