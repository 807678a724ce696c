// Where a loaded module's file is: this program's own (to find the plug-in
// beside it, and to start itself again as a worker) or a library's.
#pragma once

#include <windows.h>

#include <string>

// The full path the system holds for the module (nullptr: this program);
// empty when the system cannot say.
std::wstring modulePath(HMODULE module = nullptr);
