// The process's open handles and committed private memory, counted the way
// that works under Wine too: GetProcessHandleCount answers 0 there and
// PrivateUsage stays 0, so handles are counted as the values that
// GetHandleInformation accepts and memory as the committed private regions
// that VirtualQuery reports.
#pragma once

#include <cstdint>
#include <string>

struct ProcessFigures {
    uint32_t openHandles = 0;
    uint32_t privateRegions = 0;
    uint64_t privateBytes = 0;
    // The lowest free TLS index: rises when a module leaks TLS slots (a
    // process has 1088 and is aborted by its runtime when they run out).
    uint32_t firstFreeTlsIndex = 0;
};

ProcessFigures measureProcessFigures();

// "handles 41, private 212 regions / 9876543 bytes, TLS 3", for failure messages.
std::string describe(const ProcessFigures& figures);
