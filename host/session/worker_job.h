// No worker outlives its parent: the workers run in a job object that the
// parent alone holds, with kill-on-close, so that when the parent ends in any
// way (a crash, TerminateProcess, a kill from outside) the system ends every
// worker with it, even one that has not yet run a line of its own code. The
// parent joins the job itself before its first worker starts, so each worker
// is born in it and there is no moment when one exists outside. The job's
// handle is never closed while the parent runs: closing the last handle of
// such a job ends every process in it, the parent included.
//
// Before Windows 8 a process in a job cannot join a second one. A parent
// already in a job then starts each worker suspended and out of that job
// (CREATE_BREAKAWAY_FROM_JOB), puts it into its own, then resumes it; where
// the outer job forbids that, the workers run outside any job of ours (with
// a warning), and stop on their own once they see their parent gone.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// CreateProcessW for a worker, in the job, inheriting `inherited`
// (handle_inheritance.h); false with GetLastError() set when the process
// cannot be created.
bool startContainedWorker(const std::vector<HANDLE>& inherited, std::wstring& commandLine,
                          STARTUPINFOW& startup, PROCESS_INFORMATION& process);
