#include "interrupt.h"

#include <windows.h>

namespace {

volatile LONG gInterrupted = 0;

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE; // closing the console or logging off: end as usual
    InterlockedExchange(&gInterrupted, 1);
    return TRUE;
}

} // namespace

void watchForInterrupt() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool interrupted() {
    return InterlockedCompareExchange(&gInterrupted, 0, 0) != 0;
}
