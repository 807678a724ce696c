/*
 * Appends chunks to one growing body in the order of the calls, and bytes() puts the RIFF header
 * before a copy of it. The chunk methods return the builder itself, so calls can be chained.
 * Order, repeats and claimed sizes go unchecked, which lets a test build malformed files too.
 */
#include "support/wav_builder.h"

#include "cd_audio.h"

#include <algorithm>

namespace {

// Lowest byte first, whatever the machine: 0x1234 in 2 bytes becomes 34 12. Higher bytes that do
// not fit are dropped.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putId(std::vector<uint8_t>& out, const char id[4]) {
    out.insert(out.end(), id, id + 4);
}

} // namespace

namespace {

std::vector<uint8_t> fmtBody(uint16_t formatTag, uint16_t channels, uint32_t rate,
                             uint32_t bytesPerSecond, uint16_t blockAlign, uint16_t bits) {
    std::vector<uint8_t> body;
    put(body, formatTag, 2);
    put(body, channels, 2);
    put(body, rate, 4);
    put(body, bytesPerSecond, 4);
    put(body, blockAlign, 2);
    put(body, bits, 2);
    return body;
}

// Bytes per frame: 2 channels of 16 bits give 4.
uint16_t alignOf(uint16_t channels, uint16_t bits) {
    return static_cast<uint16_t>(channels * bits / 8);
}

} // namespace

WavBuilder& WavBuilder::fmt(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint16_t align = alignOf(channels, bits);
    return fmtFields(formatTag, channels, rate, rate * align, align, bits);
}

WavBuilder& WavBuilder::fmtFields(uint16_t formatTag, uint16_t channels, uint32_t rate,
                                  uint32_t bytesPerSecond, uint16_t blockAlign, uint16_t bits) {
    return chunk("fmt ", fmtBody(formatTag, channels, rate, bytesPerSecond, blockAlign, bits));
}

WavBuilder& WavBuilder::fmtExtensible(uint16_t subFormat, uint16_t channels, uint32_t rate,
                                      uint16_t bits, uint16_t validBits) {
    const uint16_t align = alignOf(channels, bits);
    std::vector<uint8_t> body = fmtBody(0xFFFE, channels, rate, rate * align, align, bits);
    // Counts the bytes after this field: 2 for the valid bits, 4 for the speaker mask and 16 for
    // the sub-format.
    put(body, 22, 2); // cbSize
    put(body, validBits != 0 ? validBits : bits, 2);
    // Speaker mask: front left and right for stereo, front centre for any other channel count.
    put(body, channels == 2 ? 3 : 4, 4);
    put(body, subFormat, 2);
    // Fills the 16-byte sub-format field after its 2-byte tag.
    const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), tail, tail + 14);
    return chunk("fmt ", body);
}

WavBuilder& WavBuilder::chunk(const char id[4], const std::vector<uint8_t>& body) {
    putId(body_, id);
    put(body_, static_cast<uint32_t>(body.size()), 4);
    body_.insert(body_.end(), body.begin(), body.end());
    // The pad byte stays out of the size written above: a 3-byte body announces 3 and takes 4.
    if (body.size() % 2 != 0)
        body_.push_back(0);
    return *this;
}

// Any negative size means the true one. The samples go in as they are, with no pad byte, so the
// announced size may differ from what follows.
WavBuilder& WavBuilder::data(const std::vector<uint8_t>& pcm, int64_t declaredSize) {
    putId(body_, "data");
    put(body_, static_cast<uint32_t>(declaredSize < 0 ? pcm.size() : declaredSize), 4);
    body_.insert(body_.end(), pcm.begin(), pcm.end());
    return *this;
}

WavBuilder& WavBuilder::rawChunkHeader(const char id[4], uint32_t size) {
    putId(body_, id);
    put(body_, size, 4);
    return *this;
}

std::vector<uint8_t> WavBuilder::bytes(const char riffType[4]) const {
    std::vector<uint8_t> out;
    putId(out, "RIFF");
    // The RIFF size counts what comes after it: the 4-byte type and the body.
    put(out, static_cast<uint32_t>(body_.size() + 4), 4);
    putId(out, riffType);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

std::vector<uint8_t> cdWavHeader(uint32_t dataBytes) {
    std::vector<uint8_t> header = WavBuilder()
                                      .fmt(1, kCdChannels, kCdSampleRate, 8 * kBytesPerSample)
                                      .rawChunkHeader("data", dataBytes)
                                      .bytes();
    // The RIFF size counts the data that follows the header too.
    std::vector<uint8_t> riffSize;
    // The size field itself and the id before it are the 8 bytes left out: 1000 bytes of data give
    // 44 - 8 + 1000 = 1036.
    put(riffSize, static_cast<uint32_t>(header.size() - 8 + dataBytes), 4);
    std::copy(riffSize.begin(), riffSize.end(), header.begin() + 4);
    return header;
}

// Seed 1 gives 1, 8, 15, 22. Values wrap at 16 bits and repeat only after 65536 samples, or 32768
// frames.
std::vector<uint8_t> numberedPcm(size_t frames, uint16_t seed) {
    std::vector<uint8_t> pcm;
    for (size_t i = 0; i < frames * 2; ++i)
        put(pcm, static_cast<uint16_t>(seed + i * 7), 2);
    return pcm;
}
