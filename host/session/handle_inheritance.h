// Which handles a worker inherits. A process started with handle inheritance
// gets every handle of its parent that is marked inheritable, the parent's
// own inheritance from the program that started it included (a shell's pipe,
// a test runner's log): a worker holding one keeps the caller's reader
// waiting after the parent has ended.
//
// From Vista on (and under Wine) CreateProcess takes the list of the handles
// the new process is to inherit, and a worker gets those alone. XP has no
// such list: there the parent takes the mark off every handle it holds
// before its first worker starts, found in the system's handle list, and
// only the handles made inheritable for the workers after that reach them.
//
// That list is not asked for where the process list can be given: Wine 8's
// server reads past the end of a process's handle table when the table is
// empty (a process that Linux has just started, before its first handle)
// and crashes while it answers, which leaves every program of the prefix
// hanging (docs/reliability.md).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// True where each new process inherits the handles listed for it alone
// (Vista on, and Wine): there workers may be started at the same time
// without one's pipes reaching another.
bool inheritedHandlesAreListed();

// Before the first worker: where the handles inherited cannot be listed, no
// handle held now stays inheritable.
void stopInheritingHandles();

// CreateProcessW with handles inherited: exactly `handles` (each of them
// inheritable; a null or invalid value is left out), or on XP every handle
// marked inheritable. False with
// GetLastError() set when the process cannot be created.
bool createProcessInheriting(const std::vector<HANDLE>& handles, std::wstring& commandLine,
                             DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& process);
