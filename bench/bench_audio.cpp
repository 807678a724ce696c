#include "bench_audio.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A pure tone is far easier to code than music and white noise far harder;
// three partials that change every quarter second, over faint noise, make
// LAME work about as hard as it does on real recordings.
int16_t benchSample(uint64_t frame, int channel, uint32_t& noise) {
    const double twoPi = 6.283185307179586;
    const uint64_t note = frame / (kBenchSampleRate / 4);
    const double base =
        110.0 * std::pow(2.0, static_cast<double>((note * 7 + channel * 5) % 24) / 12.0);
    const double t = static_cast<double>(frame) / kBenchSampleRate;
    double value = 0.30 * std::sin(twoPi * base * t) + 0.15 * std::sin(twoPi * base * 1.5 * t) +
                   0.08 * std::sin(twoPi * base * 4.02 * t);
    noise = noise * 1664525u + 1013904223u;
    value += 0.01 * (static_cast<int32_t>(noise >> 16) - 32768) / 32768.0;
    return static_cast<int16_t>(std::lround(value * 32767.0));
}

void putLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<uint32_t> synthesiseBenchAudio(double minutes) {
    const auto frameCount = static_cast<size_t>(minutes * 60.0 * kBenchSampleRate);
    std::vector<uint32_t> frames(frameCount);
    uint32_t noise = 12345;
    for (size_t i = 0; i < frameCount; ++i) {
        const auto left = static_cast<uint16_t>(benchSample(i, 0, noise));
        const auto right = static_cast<uint16_t>(benchSample(i, 1, noise));
        frames[i] = left | static_cast<uint32_t>(right) << 16;
    }
    return frames;
}

bool writeWavFile(const std::string& path, const std::vector<uint32_t>& frames) {
    const uint32_t dataBytes = static_cast<uint32_t>(frames.size() * 4);
    uint8_t header[44] = {};
    std::memcpy(header, "RIFF", 4);
    putLittleEndian(header + 4, 36 + dataBytes, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putLittleEndian(header + 16, 16, 4);
    putLittleEndian(header + 20, 1, 2); // PCM
    putLittleEndian(header + 22, 2, 2);
    putLittleEndian(header + 24, kBenchSampleRate, 4);
    putLittleEndian(header + 28, kBenchSampleRate * 4, 4);
    putLittleEndian(header + 32, 4, 2);
    putLittleEndian(header + 34, 16, 2);
    std::memcpy(header + 36, "data", 4);
    putLittleEndian(header + 40, dataBytes, 4);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // Frames are little-endian L/R pairs in memory: the WAV data as it stands.
    bool written = std::fwrite(header, sizeof header, 1, file) == 1 &&
                   std::fwrite(frames.data(), 4, frames.size(), file) == frames.size();
    written = std::fclose(file) == 0 && written;
    return written;
}

std::vector<uint32_t> readWavFile(const std::string& path) {
    std::vector<uint32_t> frames;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return frames;
    uint8_t header[44];
    if (std::fread(header, sizeof header, 1, file) == 1 && std::memcmp(header, "RIFF", 4) == 0 &&
        std::memcmp(header + 36, "data", 4) == 0) {
        const uint32_t dataBytes = header[40] | header[41] << 8 | header[42] << 16 |
                                   static_cast<uint32_t>(header[43]) << 24;
        frames.resize(dataBytes / 4);
        if (std::fread(frames.data(), 4, frames.size(), file) != frames.size())
            frames.clear();
    }
    std::fclose(file);
    return frames;
}
