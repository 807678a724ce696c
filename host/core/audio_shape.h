// The shape of decoded audio in words, for a refusal that says what a file
// holds: "24-bit mono at 48000 Hz", "32-bit floating-point 6-channel at
// 96000 Hz". No Windows calls.
#pragma once

#include <cstdint>
#include <string>

std::string describeAudioShape(uint32_t bitsPerSample, uint32_t channels, uint32_t sampleRate,
                               bool floatingPoint = false);
