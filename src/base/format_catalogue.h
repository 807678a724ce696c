// The 28 output formats: 14 bitrates, each in stereo (even index) and mono
// (odd index), and the two host records that describe the plug-in and them.
#pragma once

#include "plugin/host_interface.h"

#include <cstdint>

constexpr int32_t kFormatCount = 28;

constexpr uint16_t BitrateTable[kFormatCount / 2] = {32,  40,  48,  56,  64,  80,  96,
                                                     112, 128, 160, 192, 224, 256, 320};

constexpr bool formatIndexValid(int32_t formatIndex) {
    return formatIndex >= 0 && formatIndex < kFormatCount;
}
// Only for valid indices.
constexpr uint16_t formatBitrate(int32_t formatIndex) {
    return BitrateTable[formatIndex / 2];
}

// Always fills the record and returns 1.
int32_t fillPlugInInfo(PlugInInfo* info);

// 0 for an index outside 0..27, the record untouched; else fills it and returns 1.
int32_t fillFormatInfo(int32_t formatIndex, FormatInfo* info);
