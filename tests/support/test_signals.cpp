/*
 * Computes samples from frame numbers and from a 32-bit recurrence with a fixed or given start, so
 * equal arguments give equal audio. Sines and noise come out as interleaved samples, the
 * music-like signal as packed stereo frames. Both forms become file bytes through one shared
 * memory copy.
 */
#include "support/test_signals.h"

#include "cd_audio.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kSampleRate = kCdSampleRate;

// A pure tone is far easier to code than music and white noise far harder;
// three partials that change every quarter second, over faint noise, make
// LAME work about as hard as it does on real recordings.
int16_t musicLikeSample(uint64_t frame, int channel, uint32_t& noise) {
    const double twoPi = 6.283185307179586;
    // A new note every 11025 frames, a quarter second at 44100 Hz: frame 11024 is still note 0.
    const uint64_t note = frame / 11025;
    // The modulo keeps the pitch within 23 semitones above 110 Hz. Note 1 gives step 7 on channel
    // 0 and step 12, which is 220 Hz, on channel 1.
    const double base =
        110.0 * std::pow(2.0, static_cast<double>((note * 7 + channel * 5) % 24) / 12.0);
    const double t = static_cast<double>(frame) / kSampleRate;
    double value = 0.30 * std::sin(twoPi * base * t) + 0.15 * std::sin(twoPi * base * 1.5 * t) +
                   0.08 * std::sin(twoPi * base * 4.02 * t);
    // The caller's state advances once per sample, so the order of calls is part of the signal.
    noise = noise * 1664525u + 1013904223u;
    value += 0.01 * (static_cast<int32_t>(noise >> 16) - 32768) / 32768.0;
    // The amplitudes add up to 0.54 at most, so the sum cannot leave the 16-bit range.
    return static_cast<int16_t>(std::lround(value * 32767.0));
}

} // namespace

std::vector<int16_t> sineSamples(uint32_t frames, const Tone* tones, int channels) {
    const double twoPi = 6.283185307179586;
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const Tone& tone = tones[channel];
            // An amplitude of 1 peaks at 32767; tones must hold one entry per channel.
            const double value =
                tone.amplitude * 32767.0 * std::sin(twoPi * tone.frequency * frame / kSampleRate);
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
        sample = static_cast<int16_t>(state >> 16);
    }
    return samples;
}

std::vector<uint32_t> musicLikeFrames(size_t frameCount) {
    std::vector<uint32_t> frames(frameCount);
    uint32_t noise = 12345;
    for (size_t i = 0; i < frameCount; ++i) {
        // Left goes before right because both draw on the same noise state. The unsigned casts
        // keep a negative left sample, such as -1, from filling the right half with ones.
        const auto left = static_cast<uint16_t>(musicLikeSample(i, 0, noise));
        const auto right = static_cast<uint16_t>(musicLikeSample(i, 1, noise));
        frames[i] = left | static_cast<uint32_t>(right) << 16;
    }
    return frames;
}

namespace {
// On x86 the samples and frames in memory are the file's bytes already.
template <typename T> std::vector<uint8_t> bytesInMemory(const std::vector<T>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    // An empty vector may return a null pointer, which memcpy must not get even for zero bytes.
    if (!values.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}
} // namespace

std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples) {
    return bytesInMemory(samples);
}

std::vector<uint8_t> pcmBytes(const std::vector<uint32_t>& frames) {
    return bytesInMemory(frames);
}
