// The C++ runtime's thread support (winpthreads, which libstdc++ and libgcc
// lock with) imports GetTickCount64, and Windows XP has no such function: a
// program importing it does not start there. This file fills that import's
// slot itself. The linker takes the slot from here, before it reaches
// kernel32's import library, so the program imports nothing newer than XP.
// winpthreads only measures timeouts with it, so any steady millisecond
// count will do: the performance counter, which every Windows has.
#include <windows.h>

namespace {

ULONGLONG WINAPI steadyMilliseconds() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER counter{};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 ||
        !QueryPerformanceCounter(&counter))
        return GetTickCount();
    const ULONGLONG ticks = static_cast<ULONGLONG>(counter.QuadPart);
    const ULONGLONG perSecond = static_cast<ULONGLONG>(frequency.QuadPart);
    // In two parts, so that the product never overflows.
    return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

} // namespace

using TickCount64Fn = ULONGLONG(WINAPI*)();
// The name kernel32's import library gives the slot of GetTickCount64.
extern "C" const TickCount64Fn tickCount64Import __asm__("__imp__GetTickCount64@0");
extern "C" const TickCount64Fn tickCount64Import = steadyMilliseconds;
