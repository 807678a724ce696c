// The benchmark's input: a deterministic stand-in for music (a changing
// chord per channel over a little noise), as host sample frames, and its WAV
// form for encoders outside this process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frames as the host passes them: left in the low 16 bits, right in the high.
std::vector<uint32_t> synthesiseBenchAudio(double minutes);

// 16-bit stereo PCM WAV at 44100 Hz; false when the file cannot be written.
bool writeWavFile(const std::string& path, const std::vector<uint32_t>& frames);
// The frames of a 16-bit stereo 44100 Hz WAV file, read with the host's WAV
// reader; empty on failure.
std::vector<uint32_t> readWavFile(const std::string& path);
