// What the tests expect, written down apart from the product's own tables so
// that a mistake in one of them cannot agree with itself: the catalogue's
// bitrates, the host's block size, and the other facts below.
#pragma once

#include <cstdint>

namespace oracle {

// The 28 formats: these 14 bitrates (kbit/s), each first in stereo (even
// index) and then in mono (odd index).
constexpr int32_t kFormatCount = 28;
constexpr uint16_t kBitrates[kFormatCount / 2] = {32,  40,  48,  56,  64,  80,  96,
                                                  112, 128, 160, 192, 224, 256, 320};

constexpr uint16_t bitrateOf(int32_t formatIndex) {
    return kBitrates[formatIndex / 2];
}
constexpr bool isStereo(int32_t formatIndex) {
    return formatIndex % 2 == 0;
}

// One CD sector: the block a host hands over in one MVR_WriteBuffer call.
constexpr int32_t kSectorFrames = 588;

} // namespace oracle
