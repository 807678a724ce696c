// The processes of a host run seen from outside, as Task Manager or kill(1)
// sees them: found by process snapshot or by their Linux command line, ended
// outright, held still.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The processes whose parent is `parentId`, now.
std::vector<DWORD> childProcesses(DWORD parentId);

// Ends a process outright from the Linux side, as `kill -9` does: the Linux
// process whose arguments (as Wine gives them) start with `program` and
// hold `words` in a row. False unless exactly one does (a process of an
// earlier run that Wine left stuck on the Linux side may still be there:
// words that only this run's process holds, its output folder say, tell it
// apart).
bool killFromLinux(const std::string& program, const std::vector<std::string>& words);

// The Linux process of `program` that holds a file named `fileName` (no
// folder) open, as a worker holds its temporary, or 0 unless exactly one
// does. Wine hands a process a file's Unix descriptor once it reads or writes
// the file: 0 until then.
long linuxHolderOf(const std::string& program, const std::string& fileName);
// A Linux signal (kSigKill below, ...) to the Linux process `linuxId`; false
// for 0 or a process that is not there.
bool signalLinuxProcess(long linuxId, long signal);

// The same process sent another signal: SIGSTOP holds it still as a
// debugger or `kill -STOP` does, where Windows and Wine cannot see it;
// SIGCONT lets it go on.
constexpr long kSigKill = 9;
constexpr long kSigStop = 19;
constexpr long kSigCont = 18;
bool signalFromLinux(const std::string& program, const std::vector<std::string>& words,
                     long signal);

// Every thread of the processes held still while the object lives: each
// stopped for certain before the constructor returns (SuspendThread alone
// only asks for it), so that what is seen of them meanwhile stays so.
class HeldProcess {
  public:
    explicit HeldProcess(DWORD processId) : HeldProcess(std::vector<DWORD>{processId}) {}
    explicit HeldProcess(const std::vector<DWORD>& processIds);
    ~HeldProcess();
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

  private:
    std::vector<HANDLE> threads_;
};

// The processes whose parent is `parentId` that are still there after
// waiting up to `timeoutMs` for them all to end. They are looked for in
// snapshots, never opened: under Wine, a handle held on a process that is
// ended while it starts can bring the wine server down.
std::vector<DWORD> childrenLeftAfter(DWORD parentId, DWORD timeoutMs);

// Wine can leave a process that was ended while it started stuck on the
// Linux side for good, unseen by Windows (it never runs its own code, and
// its Windows process is gone). Ends, from Linux, every process of this
// program (the path of its .exe) that is still there; returns how many.
size_t endLeftoversFromLinux(const std::string& program);
