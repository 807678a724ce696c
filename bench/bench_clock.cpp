/*
 * Divides the tick count by its frequency; only differences between readings matter.
 */
#include "bench_clock.h"

#include <windows.h>

double secondsNow() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}
