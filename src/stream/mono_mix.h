// Mixing the host's stereo frames down to one channel.
#pragma once

#include <cstdint>

// floor((left + right) / 2) of the frame's two signed 16-bit samples: always
// within 16 bits, so it needs no clipping.
inline int16_t mixFrameToMono(uint32_t frame) {
    const int32_t left = static_cast<int16_t>(frame & 0xFFFF);
    const int32_t right = static_cast<int16_t>(frame >> 16);
    // An arithmetic shift floors toward minus infinity, where division would
    // round toward zero.
    return static_cast<int16_t>((left + right) >> 1);
}

// mixFrameToMono for each of count frames, into mono[0..count).
void mixFramesToMono(const uint32_t* frames, uint32_t count, int16_t* mono);
