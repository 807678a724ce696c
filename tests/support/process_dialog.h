// Finding the dialog that a child process shows (a message box, a modal
// dialog, an installer's window): for tests and tools that drive one.
#pragma once

#include <windows.h>

// The first visible window of class #32770 that belongs to the process,
// other than `except`; nullptr while there is none.
HWND visibleDialogOf(DWORD processId, HWND except = nullptr);
