// CD audio, the one sound both interfaces carry: 16-bit stereo PCM at
// 44100 Hz, in sectors of 1/75 s. A cue sheet places tracks in sectors, an
// image holds them as raw sectors of 2352 bytes, and a host hands the
// plug-in one sector of frames a call.
#pragma once

#include <cstdint>

namespace cd {

constexpr uint32_t kSampleRate = 44100;    // frames a second
constexpr uint32_t kChannels = 2;          // left, then right, in each frame
constexpr uint32_t kBytesPerSample = 2;    // signed, little-endian
constexpr uint32_t kBytesPerFrame = 4;     // one sample of each channel
constexpr uint32_t kFramesPerSector = 588; // one sector of a disc
constexpr uint32_t kSectorsPerSecond = 75;
constexpr uint32_t kBytesPerSector = 2352; // an audio sector of a raw image

// The facts hold each other up: a slip in one of them does not build.
static_assert(kBytesPerFrame == kChannels * kBytesPerSample, "a frame is one sample a channel");
static_assert(kFramesPerSector * kSectorsPerSecond == kSampleRate, "75 sectors make a second");
static_assert(kBytesPerSector == kFramesPerSector * kBytesPerFrame, "a sector is whole frames");

} // namespace cd
