#include "console/interrupt.h"

#include "console/worker_link.h"
#include "files/temporary_file.h"

#include <windows.h>

namespace {

// Windows gives a process about five seconds after a close event.
constexpr DWORD kCloseGraceMs = 3000;
constexpr DWORD kPollMs = 20;

volatile LONG gInterrupted = 0;
volatile LONG gWatching = 0;

BOOL WINAPI onConsoleEvent(DWORD event) {
    InterlockedExchange(&gInterrupted, 1);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    for (DWORD waited = 0; waited < kCloseGraceMs && temporariesOnDisk() > 0; waited += kPollMs)
        Sleep(kPollMs);
    removeTemporariesOnDisk();
    return FALSE; // the default handler ends the process
}

} // namespace

void watchForInterrupt() {
    // Once a process: a worker runs one command after another, and a handler
    // added twice would be called twice for each event.
    if (InterlockedExchange(&gWatching, 1) == 0)
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool interrupted() {
    return InterlockedCompareExchange(&gInterrupted, 0, 0) != 0 || parentWantsStop();
}
