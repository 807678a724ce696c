/*
 * Makes interleaved 16-bit test input: one sine per channel at 44100 Hz, or noise that the same
 * seed repeats exactly.
 */
#include "bladeenc/test_signals.h"

#include <cmath>

// tones must hold at least one entry per channel.
std::vector<int16_t> sineSamples(uint32_t frames, const Tone* tones, int channels) {
    const double twoPi = 6.283185307179586;
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const Tone& tone = tones[channel];
            const double value =
                tone.amplitude * 32767.0 * std::sin(twoPi * tone.frequency * frame / 44100.0);
            // Amplitudes must stay within 1.0, which peaks at 32767, to fit 16 bits.
            samples[static_cast<size_t>(frame) * channels + channel] =
                static_cast<int16_t>(std::lround(value));
        }
    }
    return samples;
}

std::vector<int16_t> noiseSamples(uint32_t frames, int channels, uint32_t seed) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    uint32_t state = seed;
    for (int16_t& sample : samples) {
        state = state * 1664525u + 1013904223u;
        // The upper half is taken because the low bits of such a generator repeat after short
        // periods.
        sample = static_cast<int16_t>(state >> 16);
    }
    return samples;
}
