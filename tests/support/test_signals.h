// Deterministic test audio as interleaved 16-bit samples.
#pragma once

#include <cstdint>
#include <vector>

struct Tone {
    double frequency; // Hz
    double amplitude; // of full scale, 0..1
};

// frames frames of one tone per channel (channels 1 or 2) at 44100 Hz.
std::vector<int16_t> sineSamples(uint32_t frames, const Tone* tones, int channels);

// Full-scale white noise: the hardest input for the output size bound.
std::vector<int16_t> noiseSamples(uint32_t frames, int channels, uint32_t seed);

// A deterministic stand-in for music (a changing chord per channel over a
// little noise) as host frames: left in the low 16 bits, right in the high.
std::vector<uint32_t> musicLikeFrames(size_t frameCount);

// Samples, or host frames, as the little-endian bytes a PCM file holds.
std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples);
std::vector<uint8_t> pcmBytes(const std::vector<uint32_t>& frames);
