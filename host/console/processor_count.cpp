/*
 * Counts the set bits of the process's affinity mask, with the system's processor count as the
 * fallback and 1 as the least result.
 */
#include "console/processor_count.h"

#include <windows.h>

int processorsAvailable() {
    DWORD_PTR processMask = 0, systemMask = 0;
    int count = 0;
    // Each step clears the lowest set bit: binary 1011, 1010, 1000, 0 counts 3.
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask))
        for (; processMask != 0; processMask &= processMask - 1)
            ++count;
    if (count == 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        count = static_cast<int>(info.dwNumberOfProcessors);
    }
    return count > 0 ? count : 1;
}
