/*
 * Walks the chunks of a RIFF/WAVE file from byte 12 until it meets the data chunk, filling a
 * WavInfo on the way. The fmt chunk has to come first, because measuring the data divides by the
 * frame size it gives. parseWav drives the walk, readFmt decodes the format and readData works out
 * how much audio is present. Hard errors end the parse as a failed Outcome, while oddities in the
 * data become warnings on a successful one. If the bytes after the data were not supplied,
 * trailerOffset stays set and the caller finishes with checkWavTrailer.
 */
#include "formats/wav_header.h"

#include "cd_audio.h"

#include <cstring>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kFmtBasicBytes = 16;
// The sub-format GUID ends here: it starts at byte 24 of the body, two bytes of format code and
// then the 14 of the tail.
constexpr size_t kFmtExtensibleBytes = 40;

// The tail shared by every KSDATAFORMAT_SUBTYPE_* GUID after its first two bytes.
const uint8_t kSubFormatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Bytes outside printable ASCII become '?', so a damaged id cannot put control characters into a
// message.
std::string chunkName(const uint8_t* id) {
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += (id[i] >= 0x20 && id[i] < 0x7F) ? static_cast<char>(id[i]) : '?';
    return name;
}

// Checks size only against the chunk's own length, so the caller must first make sure that the
// whole body is in memory. A failure can leave info partly filled.
Outcome readFmt(const uint8_t* body, uint32_t size, WavInfo& info) {
    if (size < kFmtBasicBytes)
        return Outcome::failure("its fmt chunk is too short (" + std::to_string(size) +
                                " bytes, at least 16 needed)");
    info.formatTag = le16(body);
    info.channels = le16(body + 2);
    info.sampleRate = le32(body + 4);
    info.bytesPerSecond = le32(body + 8);
    info.blockAlign = le16(body + 12);
    info.bitsPerSample = le16(body + 14);
    // Kept before the extensible branch narrows bitsPerSample: 32 bits with 24 valid ends as
    // containerBits 32 and bitsPerSample 24. A valid count of 0 leaves both equal.
    info.containerBits = info.bitsPerSample;
    if (info.formatTag == kFormatExtensible) {
        if (size < kFmtExtensibleBytes)
            return Outcome::failure("its fmt chunk says WAVE_FORMAT_EXTENSIBLE but has only " +
                                    std::to_string(size) + " of 40 bytes");
        const uint16_t validBits = le16(body + 18);
        if (validBits != 0 && validBits != info.bitsPerSample)
            info.bitsPerSample = validBits; // a 24-in-32 file is 24-bit to the listener
        // With any other tail the first two bytes are not a format code, so subFormat stays 0 and
        // the file counts as neither PCM nor floating point.
        if (std::memcmp(body + 26, kSubFormatGuidTail, sizeof kSubFormatGuidTail) == 0)
            info.subFormat = le16(body + 24);
    }
    // readData takes a remainder by blockAlign, so a zero must not get past this point.
    if (info.blockAlign == 0)
        return Outcome::failure("its fmt chunk gives a frame size (block align) of 0");
    return Outcome::success();
}

} // namespace

void checkWavTrailer(const uint8_t* bytes, size_t size, uint64_t fileSize, WavInfo& info,
                     Outcome& parsed) {
    const uint64_t offset = info.trailerOffset;
    // Cleared before any return, so a trailer is judged once. An offset of 0, meaning nothing is
    // pending, falls below dataOffset and returns just after.
    info.trailerOffset = 0;
    if (offset >= fileSize || offset < info.dataOffset)
        return;
    const uint64_t rest = fileSize - offset;
    if (rest < info.blockAlign)
        return; // not even a frame: nothing lost
    // The test on rest also keeps rest - 8 from wrapping below zero. With fewer than 8 bytes there
    // can be no chunk header, so what remains counts as audio.
    if (rest >= 8 && size >= 8) {
        bool named = true;
        for (int i = 0; i < 4; ++i)
            named &= bytes[i] >= 0x20 && bytes[i] < 0x7F;
        // A printable name is not enough, since samples can look like text; the size must fit as
        // well. With 34 bytes left, a chunk of up to 26 is accepted.
        if (named && le32(bytes + 4) <= rest - 8)
            return; // another chunk: the data chunk is not the last
    }
    // The second figure runs from the start of the data, declared bytes included: with data at 44
    // in a file of 1044 bytes and 400 declared, it reads 1000, not 600.
    const std::string text = "its data chunk declares " + std::to_string(info.declaredBytes) +
                             " bytes, but " + std::to_string(fileSize - info.dataOffset) +
                             " follow it to the end of the file; only the declared " +
                             std::to_string(info.declaredBytes) + " are read";
    parsed.warnings.push_back(text);
}

bool WavInfo::isCdAudio() const {
    const bool pcm =
        formatTag == kFormatPcm || (formatTag == kFormatExtensible && subFormat == kFormatPcm);
    return pcm && channels == kCdChannels && sampleRate == kCdSampleRate && bitsPerSample == 16 &&
           containerBits == 16 && blockAlign == kBytesPerFrame;
}

namespace {

uint16_t kindOf(const WavInfo& info) {
    return info.formatTag == kFormatExtensible ? info.subFormat : info.formatTag;
}

// "16-bit stereo PCM" and the like, without the rate.
std::string sampleShape(const WavInfo& info) {
    const uint16_t kind = kindOf(info);
    const std::string encoding = kind == kFormatPcm     ? "PCM"
                                 : kind == kFormatFloat ? "floating-point"
                                                        : "format " + std::to_string(kind);
    const std::string layout = info.channels == 1   ? "mono"
                               : info.channels == 2 ? "stereo"
                                                    : std::to_string(info.channels) + "-channel";
    std::string shape = std::to_string(info.bitsPerSample) + "-bit " + layout + " " + encoding;
    if (info.containerBits != info.bitsPerSample)
        shape += " in " + std::to_string(info.containerBits) + "-bit containers";
    return shape;
}

std::string bytesText(uint32_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// The frame size that the samples take, where the format says what that is.
bool frameBytesOf(const WavInfo& info, uint32_t& bytes) {
    const uint16_t kind = kindOf(info);
    if (kind != kFormatPcm && kind != kFormatFloat)
        return false;
    // Uses the container, not the valid bits, and rounds up to whole bytes: 24-in-32 stereo takes
    // 8 bytes, 12-bit stereo takes 4.
    bytes = static_cast<uint32_t>(info.channels) * ((info.containerBits + 7u) / 8u);
    return true;
}

} // namespace

std::string WavInfo::describe() const {
    return sampleShape(*this) + " at " + std::to_string(sampleRate) + " Hz";
}

std::string WavInfo::frameFault() const {
    uint32_t frameBytes = 0;
    if (!frameBytesOf(*this, frameBytes) || frameBytes == blockAlign)
        return "";
    return "its fmt chunk says " + sampleShape(*this) + ", which takes " + bytesText(frameBytes) +
           " a frame, but gives a frame size (block align) of " + std::to_string(blockAlign);
}

std::string WavInfo::rateFault() const {
    uint32_t frameBytes = 0;
    // A wrong frame size is left to frameFault, so at most one of the two reports a fault.
    if (!frameBytesOf(*this, frameBytes) || frameBytes != blockAlign)
        return "";
    // Widened first, as a 32-bit rate times a 16-bit frame size can exceed 32 bits.
    const uint64_t expected = static_cast<uint64_t>(sampleRate) * blockAlign;
    if (expected == bytesPerSecond)
        return "";
    return "its fmt chunk gives " + std::to_string(bytesPerSecond) + " bytes per second, but " +
           describe() + " takes " + std::to_string(expected);
}

namespace {

// The data chunk whose body begins at bodyOffset: how much of its audio the
// file holds, in whole frames, and whether audio it does not count follows.
Outcome readData(const uint8_t* header, size_t size, uint64_t fileSize, uint64_t bodyOffset,
                 uint32_t chunkSize, WavInfo& info) {
    info.dataOffset = bodyOffset;
    info.declaredBytes = chunkSize;
    Outcome parsed = Outcome::success();
    // Cannot wrap: parseWav has checked that the chunk's 8-byte header lies inside the file.
    uint64_t present = fileSize - bodyOffset;
    if (info.declaredBytes > present) {
        parsed.warnings.push_back("the file is truncated: its data chunk announces " +
                                  std::to_string(info.declaredBytes) + " bytes but only " +
                                  std::to_string(present) + " are there");
    } else {
        present = info.declaredBytes;
    }
    const uint64_t partial = present % info.blockAlign;
    // A truncated file often ends in mid-frame, and its warning already covers that. The partial
    // frame is still taken off dataBytes: 1002 bytes in 4-byte frames give 1000.
    if (partial != 0 && parsed.warnings.empty())
        parsed.warnings.push_back("the audio data ends with a partial frame of " +
                                  std::to_string(partial) + " bytes, which is left out");
    // An odd-sized chunk is followed by a pad byte: 1001 bytes from 44 put the next chunk at 1046.
    // For truncated data this lies past the file's end, so no trailer is looked for.
    const uint64_t afterData = bodyOffset + chunkSize + (chunkSize & 1);
    if (afterData < fileSize) {
        info.trailerOffset = afterData;
        // Judged now if a full chunk header is in memory, or if the whole file is, when fewer than
        // 8 bytes may remain. Otherwise header + afterData could point outside the buffer, and
        // trailerOffset is left for the caller.
        if (afterData + 8 <= size || size == fileSize)
            checkWavTrailer(header + afterData, size - static_cast<size_t>(afterData), fileSize,
                            info, parsed);
    }
    info.dataBytes = present - partial;
    return parsed;
}

} // namespace

Outcome parseWav(const uint8_t* header, size_t size, uint64_t fileSize, WavInfo& info) {
    info = WavInfo{};
    if (size > fileSize)
        size = static_cast<size_t>(fileSize);
    if (size < 12 || std::memcmp(header, "RIFF", 4) != 0)
        return Outcome::failure("it is not a RIFF file (no \"RIFF\" at its start)");
    if (std::memcmp(header + 8, "WAVE", 4) != 0)
        return Outcome::failure("it is a RIFF file but not WAVE audio (type \"" +
                                chunkName(header + 8) + "\")");

    bool haveFmt = false;
    uint64_t offset = 12;
    for (;;) {
        // Tested before the limit of the supplied bytes, to tell a chunk that does not exist from
        // one that merely lies beyond them.
        if (offset + 8 > fileSize)
            return Outcome::failure(haveFmt ? "it has no data chunk" : "it has no fmt chunk");
        if (offset + 8 > size)
            return Outcome::failure(
                "its chunks before the audio data are too large to read (more than " +
                std::to_string(size) + " bytes)");
        const uint8_t* chunk = header + offset;
        const uint32_t chunkSize = le32(chunk + 4);
        const uint64_t bodyOffset = offset + 8;

        // Handled before the check that a chunk fits in the file, because a data chunk running
        // past the end is only warned about.
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt)
                return Outcome::failure("its data chunk comes before any fmt chunk");
            return readData(header, size, fileSize, bodyOffset, chunkSize, info);
        }

        // Every other chunk must lie inside the file; its body is padded to an even size.
        if (bodyOffset + chunkSize > fileSize)
            return Outcome::failure("its \"" + chunkName(chunk) + "\" chunk at byte " +
                                    std::to_string(offset) + " runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFmt)
                return Outcome::failure("it has two fmt chunks");
            // readFmt trusts the size it is handed, so the body must lie within the supplied
            // bytes, not just within the file.
            if (bodyOffset + chunkSize > size)
                return Outcome::failure("its fmt chunk is too large to read");
            Outcome fmt = readFmt(header + bodyOffset, chunkSize, info);
            if (!fmt.ok)
                return fmt;
            haveFmt = true;
        }
        // Moves on by at least the 8 header bytes, even for an empty chunk, so the loop must end.
        offset = bodyOffset + chunkSize + (chunkSize & 1);
    }
}
