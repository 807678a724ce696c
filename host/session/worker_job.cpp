/*
 * Starts each worker through one kill-on-close job, made on the first call and kept in a
 * function-local static. Its constructor settles how workers get in: by birth once the parent has
 * joined, or one at a time. If the job cannot be set up, or a worker cannot be moved into it, the
 * mode drops to Unbound for good.
 */
#include "session/worker_job.h"

#include "console/console_messages.h"
#include "platform/windows_error.h"
#include "session/handle_inheritance.h"

namespace {

class WorkerJob {
  public:
    WorkerJob() {
        // Not inheritable: a worker holding it would keep the job open.
        job_ = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (job_ == nullptr || !SetInformationJobObject(job_, JobObjectExtendedLimitInformation,
                                                        &limits, sizeof limits)) {
            unbind(windowsErrorText(GetLastError()));
            return;
        }
        mode_ = AssignProcessToJobObject(job_, GetCurrentProcess()) ? Mode::ParentInJob
                                                                    : Mode::WorkersPutIn;
    }
    // The job's handle is left to the system, which closes it as this
    // process ends (see the header).
    ~WorkerJob() = default;
    WorkerJob(const WorkerJob&) = delete;
    WorkerJob& operator=(const WorkerJob&) = delete;

    bool start(const std::vector<HANDLE>& inherited, std::wstring& commandLine,
               STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
        // Only WorkersPutIn breaks away: with ParentInJob the worker must inherit the job, and
        // Unbound has none to enter.
        const DWORD breakaway = mode_ == Mode::WorkersPutIn ? CREATE_BREAKAWAY_FROM_JOB : 0;
        if (!createProcessInheriting(inherited, commandLine, CREATE_SUSPENDED | breakaway, startup,
                                     process)) {
            // Only a refused breakaway is retried; other failures go back to the caller, who reads
            // GetLastError().
            if (breakaway == 0 || GetLastError() != ERROR_ACCESS_DENIED)
                return false;
            unbind("this process runs in a job that keeps every process it starts");
            // Recurses once at most: Unbound makes breakaway 0, so another failure returns false
            // above.
            return start(inherited, commandLine, startup, process);
        }
        // Done while the worker is still suspended, so it runs no code outside the job. If this
        // fails it runs all the same, unbound.
        if (mode_ == Mode::WorkersPutIn && !AssignProcessToJobObject(job_, process.hProcess))
            unbind(windowsErrorText(GetLastError()));
        // Needed in every mode, since all workers are created suspended.
        ResumeThread(process.hThread);
        return true;
    }

  private:
    enum class Mode { ParentInJob, WorkersPutIn, Unbound };

    void unbind(const std::string& reason) {
        mode_ = Mode::Unbound;
        printWarning("the worker processes cannot be tied to this one (" + reason +
                     "): should it be ended outright, each worker stops only once it sees that");
    }

    HANDLE job_ = nullptr;
    Mode mode_ = Mode::Unbound;
};

} // namespace

bool startContainedWorker(const std::vector<HANDLE>& inherited, std::wstring& commandLine,
                          STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    // One job for every worker this process starts, made with the first.
    static WorkerJob job;
    return job.start(inherited, commandLine, startup, process);
}
