// The shape of CD audio as the host reads it from images and WAV files and
// hands it to the plug-in: 16-bit stereo PCM at 44100 Hz, in sectors of
// 1/75 s. A "frame" is one sample of both channels; a "sector" is what a cue
// sheet's mm:ss:ff counts in its ff.
#pragma once

#include <cstdint>

constexpr uint32_t kCdSampleRate = 44100;
constexpr uint32_t kCdChannels = 2;
constexpr uint32_t kBytesPerFrame = 4; // two 16-bit samples
constexpr uint32_t kSectorsPerSecond = 75;
constexpr uint32_t kFramesPerSector = kCdSampleRate / kSectorsPerSecond; // 588
