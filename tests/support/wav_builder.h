// Builds WAV files byte by byte for the reader and command tests: a RIFF
// header, any chunks, and the fmt and data chunks in any order and shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WavBuilder {
  public:
    // A canonical fmt chunk (16 bytes) of the given shape.
    WavBuilder& fmt(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits);
    // The same with its frame size and bytes per second as given, true or not.
    WavBuilder& fmtFields(uint16_t formatTag, uint16_t channels, uint32_t rate,
                          uint32_t bytesPerSecond, uint16_t blockAlign, uint16_t bits);
    // WAVE_FORMAT_EXTENSIBLE with the sub-format's tag (1 PCM, 3 float), its
    // samples of `validBits` (0: all of them) in containers of `bits`.
    WavBuilder& fmtExtensible(uint16_t subFormat, uint16_t channels, uint32_t rate, uint16_t bits,
                              uint16_t validBits = 0);
    // Any chunk; an odd-sized body gets its pad byte.
    WavBuilder& chunk(const char id[4], const std::vector<uint8_t>& body);
    // A data chunk holding `pcm`, announcing `declaredSize` bytes (default: the true size).
    WavBuilder& data(const std::vector<uint8_t>& pcm, int64_t declaredSize = -1);
    // A chunk header alone, with whatever size it claims.
    WavBuilder& rawChunkHeader(const char id[4], uint32_t size);

    std::vector<uint8_t> bytes(const char riffType[4] = "WAVE") const;

  private:
    std::vector<uint8_t> body_;
};

// The canonical 44-byte header of a 16-bit stereo 44100 Hz file whose
// dataBytes of PCM follow it.
std::vector<uint8_t> cdWavHeader(uint32_t dataBytes);

// n stereo frames of 16-bit PCM, each sample distinct, as little-endian bytes.
std::vector<uint8_t> numberedPcm(size_t frames, uint16_t seed = 1);
