// CD audio, the one sound both interfaces carry: 16-bit stereo PCM at
// 44100 Hz, in sectors of 1/75 s. A "frame" is one sample of both channels; a
// "sector" is what a cue sheet's mm:ss:ff counts in its ff, what a raw image
// holds in 2352 bytes, and the block a host hands the plug-in in one call.
#pragma once

#include <cstdint>

constexpr uint32_t kCdSampleRate = 44100; // frames a second
constexpr uint32_t kCdChannels = 2;       // left, then right, in each frame
constexpr uint32_t kBytesPerSample = 2;   // signed, little-endian
constexpr uint32_t kBytesPerFrame = 4;
constexpr uint32_t kSectorsPerSecond = 75;
constexpr uint32_t kFramesPerSector = 588;
constexpr uint32_t kAudioSectorBytes = 2352; // a sector of audio in a raw image

// Written out, and held to each other: a slip in one of them does not build.
static_assert(kBytesPerFrame == kCdChannels * kBytesPerSample, "a frame is a sample a channel");
static_assert(kFramesPerSector * kSectorsPerSecond == kCdSampleRate, "75 sectors a second");
static_assert(kAudioSectorBytes == kFramesPerSector * kBytesPerFrame, "a sector is whole frames");
