/*
 * Reads and writes the information frame at the start of an MP3 stream, which holds no music but
 * tells its length, seek points, encoder delay and padding. Reading tries the Xing or Info layout
 * with LAME's extension, then VBRI. For writing, the builder is fed each music frame in order
 * through addFrame, which gathers offsets, sample count and CRC, and frame() then makes the
 * finished frame from them. Both directions share the offset calculation and the CRC.
 */
#include "formats/mp3_info_frame.h"

#include "core/byte_cursor.h"
#include "core/crc_slicing_tables.h"

#include <algorithm>
#include <cstring>

namespace {

// The Xing header starts after the side information, whose size depends on
// the version and the channels.
size_t xingOffset(const Mp3FrameHeader& header) {
    // An MPEG-1 stereo frame without a CRC gives 4 + 32 = 36; an MPEG-2 mono one gives 4 + 9 = 13.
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
    // The reads and skips below add up to exactly the 36 bytes, so a changed width shifts all the
    // fields after it.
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
    // Two 12-bit numbers share three bytes: 0x2403E8 is a delay of 576 and a padding of 1000.
    lame.delay = static_cast<uint32_t>(value >> 12);
    lame.padding = static_cast<uint32_t>(value & 0xFFF);
    cursor.skip(1 + 1 + 2); // misc, MP3Gain, preset and surround
    lame.musicBytes = number32(cursor);
    cursor.bigEndian(2, value);
    lame.musicCrc = static_cast<uint16_t>(value);
    cursor.bigEndian(2, value);
    // The CRC covers the frame from its first byte up to the CRC field itself, not just the
    // extension.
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
    // Each field is present only if its flag is set, and the present ones follow each other
    // without gaps, so the order of these reads is fixed.
    if ((flags & 1) && cursor.bigEndian(4, value))
        info.frames = static_cast<uint32_t>(value);
    if ((flags & 2) && cursor.bigEndian(4, value))
        info.bytes = static_cast<uint32_t>(value);
    if (flags & 4)
        info.hasToc = cursor.skip(100);
    if ((flags & 8) && cursor.bigEndian(4, value))
        info.quality = static_cast<uint32_t>(value);
    // The extension begins wherever the optional fields ended: with all four present that is 120
    // bytes after the Xing header's start.
    info.lame = readLameExtension(frame, at + cursor.offset(), size);
    return info;
}

// Unlike Xing's, this header is looked for at byte 36 whatever the version and channels, and its
// fields have no flags.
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
    // These headers belong to layer 3 alone.
    if (header.layer != 3)
        return std::nullopt;
    if (std::optional<Mp3InfoFrame> xing = readXing(header, frame, size))
        return xing;
    return readVbri(frame, size);
}

namespace {

// The music's CRC (a whole track's frames) folds in eight bytes a step.
constexpr CrcSlicingTables<uint16_t, 0xA001> kCrc16;

} // namespace

// Gives the same result as going byte by byte. `crc` is the value so far, so a long run can be fed
// in pieces, as addFrame does.
uint16_t lameCrc16(const uint8_t* bytes, size_t size, uint16_t crc) {
    const auto& t = kCrc16.of;
    for (; size >= 8; bytes += 8, size -= 8)
        crc = static_cast<uint16_t>(
            t[7][(bytes[0] ^ crc) & 0xFF] ^ t[6][(bytes[1] ^ (crc >> 8)) & 0xFF] ^ t[5][bytes[2]] ^
            t[4][bytes[3]] ^ t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]]);
    for (; size > 0; ++bytes, --size)
        crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ *bytes) & 0xFF]);
    return crc;
}

namespace {

// Writes the low `count` bytes, highest first; bits above them are dropped.
void putBigEndian(std::vector<uint8_t>& out, uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> 8 * i));
}

// The encoder's name at the start of LAME's extension.
constexpr size_t kLameEncoderBytes = 9;

// LAME's numbering of the stereo modes in its extension.
uint8_t lameStereoMode(MpegChannelMode mode) {
    switch (mode) {
    case MpegChannelMode::Mono:
        return 0;
    case MpegChannelMode::Stereo:
        return 1;
    case MpegChannelMode::DualChannel:
        return 2;
    case MpegChannelMode::JointStereo:
        return 3;
    }
    return 7;
}

// The extension after the Xing fields: `infoBytes` is the whole frame's.
std::vector<uint8_t> lameExtension(const Mp3FrameHeader& first, uint32_t delay, uint32_t padding,
                                   uint64_t musicBytes, uint16_t musicCrc,
                                   const std::string& encoder) {
    // What is built here comes to 34 bytes; with the CRC the caller adds it makes the 36 the
    // reader expects.
    std::vector<uint8_t> out;
    std::string name = encoder.substr(0, kLameEncoderBytes);
    // The name has a fixed width: a longer one was cut above, a shorter one is filled with spaces.
    name.resize(kLameEncoderBytes, ' ');
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0x01);                     // revision 0, CBR
    out.push_back(0);                        // lowpass not given
    out.insert(out.end(), 4 + 2 + 2 + 1, 0); // peak and gains not given, flags
    // One byte cannot hold more, so 320 kbit/s is written as 255.
    out.push_back(static_cast<uint8_t>(first.bitrateKbps > 255 ? 255 : first.bitrateKbps));
    // Both must fit in 12 bits, or the delay would be cut and the padding would run into it;
    // frame() checks this first.
    putBigEndian(out, uint64_t{delay} << 12 | padding, 3);
    const uint8_t sourceRate = first.sampleRate == 44100 ? 1 : first.sampleRate == 48000 ? 2 : 0;
    // For 44100 Hz joint stereo: 1 << 6 | 3 << 2 = 0x4C.
    out.push_back(static_cast<uint8_t>(sourceRate << 6 | lameStereoMode(first.channelMode) << 2));
    out.insert(out.end(), 1 + 2, 0); // MP3Gain, preset and surround
    putBigEndian(out, musicBytes, 4);
    putBigEndian(out, musicCrc, 2);
    return out; // the extension's own CRC follows
}

} // namespace

void InfoFrameBuilder::addFrame(const uint8_t* frame, size_t size) {
    // The first frame stands for the stream: its header is the pattern for the information frame,
    // and its samples per frame are counted for each later one. `frame` must hold at least four
    // bytes.
    if (offsets_.empty()) {
        std::memcpy(firstHeader_, frame, 4);
        parseMp3FrameHeader(frame, size, first_);
    }
    // Taken before the size is added, so it is the frame's start, counted from the first music
    // frame.
    offsets_.push_back(bytes_);
    bytes_ += size;
    samples_ += first_.samplesPerFrame;
    musicCrc_ = lameCrc16(frame, size, musicCrc_);
}

std::string lameEncoderTag(unsigned major, unsigned minor) {
    std::string tag =
        "LAME" + std::to_string(major) + "." + (minor < 10 ? "0" : "") + std::to_string(minor);
    // Version 3.99 gives "LAME3.99r", while 3.100 already fills the nine bytes and gets no letter.
    if (tag.size() < kLameEncoderBytes)
        tag += 'r';
    tag.resize(kLameEncoderBytes, ' ');
    return tag;
}

std::vector<uint8_t> InfoFrameBuilder::frame(uint32_t delay, uint64_t samples,
                                             const std::string& encoder) const {
    // The stream must hold the delay and the samples, and what is left over is the padding. The
    // order matters: the first comparison keeps the subtraction from wrapping. With 115200 samples
    // in the stream, a delay of 576 and 114000 samples leave 624.
    if (offsets_.empty() || samples_ < delay + samples || samples_ - delay - samples > 0xFFF ||
        delay > 0xFFF)
        return {};
    // The stream's bitrate, or a higher one where its frame is too small.
    uint8_t header[4] = {firstHeader_[0], static_cast<uint8_t>(firstHeader_[1] | 1),
                         static_cast<uint8_t>(firstHeader_[2] & 0xFC), firstHeader_[3]};
    Mp3FrameHeader info{};
    for (;;) {
        if (!parseMp3FrameHeader(header, 4, info) || info.bitrateKbps == 0)
            return {};
        // Needed are the Xing fields (120 bytes) and the extension. For MPEG-1 stereo that is 36 +
        // 120 + 36 = 192 bytes, so at 44100 Hz the bitrate climbs from 32 to 64 kbit/s, whose
        // frame has 208.
        if (info.frameBytes >= xingOffset(info) + 120 + kLameExtensionBytes)
            break;
        if ((header[2] >> 4) >= 14)
            return {};
        // The bitrate index is the high half of this byte, so this goes one step up; 14 is the
        // last usable one.
        header[2] = static_cast<uint8_t>(header[2] + 0x10);
    }
    std::vector<uint8_t> out(header, header + 4);
    out.resize(xingOffset(info), 0); // empty side information
    out.insert(out.end(), {'I', 'n', 'f', 'o'});
    putBigEndian(out, 0x0F, 4); // frames, bytes, seek table, quality
    // The count leaves out the information frame, while the byte total below includes it.
    putBigEndian(out, offsets_.size(), 4);
    const uint64_t streamBytes = info.frameBytes + bytes_;
    putBigEndian(out, streamBytes, 4);
    // The seek table: for each percent of the time, the share of the bytes
    // before it, in 256ths.
    for (size_t percent = 0; percent < 100; ++percent) {
        // The index stays below the frame count because percent stays below 100. With an
        // information frame and 100 music frames of 417 bytes each, 50 percent gives 51 * 256 /
        // 101 = 129.
        const uint64_t offset = info.frameBytes + offsets_[percent * offsets_.size() / 100];
        out.push_back(static_cast<uint8_t>(std::min<uint64_t>(255, offset * 256 / streamBytes)));
    }
    putBigEndian(out, 0, 4); // quality not given
    const uint32_t padding = static_cast<uint32_t>(samples_ - delay - samples);
    const std::vector<uint8_t> lame =
        lameExtension(first_, delay, padding, streamBytes, musicCrc_, encoder);
    out.insert(out.end(), lame.begin(), lame.end());
    // Comes after all the fields and before the zero filling, since the CRC covers just the bytes
    // up to here.
    putBigEndian(out, lameCrc16(out.data(), out.size()), 2);
    // Only ever grows the frame: the loop above chose one large enough.
    out.resize(info.frameBytes, 0);
    return out;
}
