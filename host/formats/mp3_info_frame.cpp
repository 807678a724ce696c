#include "formats/mp3_info_frame.h"

#include "core/byte_cursor.h"

#include <cstring>

namespace {

// The Xing header starts after the side information, whose size depends on
// the version and the channels.
size_t xingOffset(const Mp3FrameHeader& header) {
    const bool mono = header.channelMode == MpegChannelMode::Mono;
    const size_t sideInfo = header.mpegVersion == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return 4 + (header.crcProtected ? 2 : 0) + sideInfo;
}

constexpr size_t kVbriOffset = 4 + 32;
constexpr size_t kLameExtensionBytes = 36;

uint32_t number32(ByteCursor& cursor) {
    uint64_t value = 0;
    cursor.bigEndian(4, value);
    return static_cast<uint32_t>(value);
}

std::optional<LameExtension> readLameExtension(const uint8_t* frame, size_t at, size_t size) {
    if (size < at + kLameExtensionBytes)
        return std::nullopt;
    ByteCursor cursor(frame + at, kLameExtensionBytes);
    LameExtension lame;
    cursor.text(9, lame.encoder);
    // LAME and the libraries built on it (ffmpeg's "Lavc", "Lavf") write it;
    // other encoders leave these bytes empty or fill them otherwise.
    if (lame.encoder.compare(0, 4, "LAME") != 0 && lame.encoder.compare(0, 4, "Lavc") != 0 &&
        lame.encoder.compare(0, 4, "Lavf") != 0 && lame.encoder.compare(0, 4, "L3.9") != 0)
        return std::nullopt;
    while (!lame.encoder.empty() && (lame.encoder.back() == '\0' || lame.encoder.back() == ' '))
        lame.encoder.pop_back();
    uint64_t value = 0;
    cursor.bigEndian(1, value);
    lame.vbrMethod = static_cast<int>(value & 0x0F);
    cursor.skip(1 + 4 + 2 + 2 + 1 + 1); // lowpass, peak, two gains, flags, bitrate
    cursor.bigEndian(3, value);
    lame.delay = static_cast<uint32_t>(value >> 12);
    lame.padding = static_cast<uint32_t>(value & 0xFFF);
    cursor.skip(1 + 1 + 2); // misc, MP3Gain, preset and surround
    lame.musicBytes = number32(cursor);
    cursor.bigEndian(2, value);
    lame.musicCrc = static_cast<uint16_t>(value);
    cursor.bigEndian(2, value);
    const size_t crcCovered = at + kLameExtensionBytes - 2;
    lame.crcMatches = lameCrc16(frame, crcCovered) == value;
    return lame;
}

std::optional<Mp3InfoFrame> readXing(const Mp3FrameHeader& header, const uint8_t* frame,
                                     size_t size) {
    const size_t at = xingOffset(header);
    if (size < at + 8 ||
        (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0))
        return std::nullopt;
    ByteCursor cursor(frame + at, size - at);
    Mp3InfoFrame info;
    cursor.text(4, info.kind);
    const uint32_t flags = number32(cursor);
    uint64_t value = 0;
    if ((flags & 1) && cursor.bigEndian(4, value))
        info.frames = static_cast<uint32_t>(value);
    if ((flags & 2) && cursor.bigEndian(4, value))
        info.bytes = static_cast<uint32_t>(value);
    if (flags & 4)
        info.hasToc = cursor.skip(100);
    if ((flags & 8) && cursor.bigEndian(4, value))
        info.quality = static_cast<uint32_t>(value);
    info.lame = readLameExtension(frame, at + cursor.offset(), size);
    return info;
}

std::optional<Mp3InfoFrame> readVbri(const uint8_t* frame, size_t size) {
    if (size < kVbriOffset + 18 || std::memcmp(frame + kVbriOffset, "VBRI", 4) != 0)
        return std::nullopt;
    ByteCursor cursor(frame + kVbriOffset + 4, size - kVbriOffset - 4);
    Mp3InfoFrame info;
    info.kind = "VBRI";
    uint64_t value = 0;
    cursor.skip(2); // version
    cursor.bigEndian(2, value);
    info.vbriDelay = static_cast<uint32_t>(value);
    cursor.bigEndian(2, value);
    info.quality = static_cast<uint32_t>(value);
    info.bytes = number32(cursor);
    info.frames = number32(cursor);
    cursor.bigEndian(2, value);
    info.hasToc = value > 0;
    return info;
}

} // namespace

std::optional<Mp3InfoFrame> readMp3InfoFrame(const Mp3FrameHeader& header, const uint8_t* frame,
                                             size_t size) {
    if (header.layer != 3)
        return std::nullopt;
    if (std::optional<Mp3InfoFrame> xing = readXing(header, frame, size))
        return xing;
    return readVbri(frame, size);
}

uint16_t lameCrc16(const uint8_t* bytes, size_t size, uint16_t crc) {
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}
