/*
 * Takes a snapshot of the process's resources by probing handle values, borrowing a TLS slot and
 * walking the address space. Two snapshots can then be compared to see growth.
 */
#include "support/process_figures.h"

#include <windows.h>

namespace {

// Handle values are multiples of 4, handed out from the lowest free slot; a
// long run of values that name nothing means the table has ended.
constexpr uintptr_t kHandleStep = 4;
// Counts only an unbroken run, as each hit resets it: if the last handle is 164, probing ends
// after 164 + 4096 * 4 = 16548.
constexpr uint32_t kMissesAfterLastHandle = 4096;

uint32_t countOpenHandles() {
    uint32_t count = 0;
    uint32_t misses = 0;
    for (uintptr_t value = kHandleStep; misses < kMissesAfterLastHandle; value += kHandleStep) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            misses = 0;
        } else {
            ++misses;
        }
    }
    return count;
}

} // namespace

ProcessFigures measureProcessFigures() {
    ProcessFigures figures;
    figures.openHandles = countOpenHandles();
    const DWORD tls = TlsAlloc();
    figures.firstFreeTlsIndex = tls;
    // The slot is given back at once, so measuring does not raise the next figure. With none free,
    // the figure stays TLS_OUT_OF_INDEXES.
    if (tls != TLS_OUT_OF_INDEXES)
        TlsFree(tls);

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    auto address = reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
    const auto end = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    while (address < end &&
           VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof region) != 0) {
        // Leaves out reserved or free ranges, loaded images and mapped files.
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            ++figures.privateRegions;
            figures.privateBytes += region.RegionSize;
        }
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        // An end that wraps round the address range would otherwise restart the walk.
        if (next <= address)
            break;
        address = next;
    }
    return figures;
}

std::string describe(const ProcessFigures& figures) {
    return "handles " + std::to_string(figures.openHandles) + ", private " +
           std::to_string(figures.privateRegions) + " regions / " +
           std::to_string(figures.privateBytes) + " bytes, TLS " +
           std::to_string(figures.firstFreeTlsIndex);
}
