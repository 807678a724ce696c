/*
 * Decodes MPEG audio frame headers and walks a file from frame to frame by the lengths they give.
 * The walk first takes an ID3v1 tag off the end, so that the frames are held against the end of
 * the audio, and stops at the first thing that is no whole frame. The scan reads through a
 * callback and keeps no frames; the in-memory reader runs the same scan and collects them.
 */
#include "formats/mp3_frames.h"

#include <cstring>

namespace {

// Bitrates in kbit/s by [MPEG-1 or not][layer - 1][index].
const int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1}},
};
// The MPEG-1 rates; the parser halves them for MPEG-2 and quarters them for 2.5, so 44100 becomes
// 22050 or 11025.
const int kSampleRates[3] = {44100, 48000, 32000};

// Stops at the field's end when there is no NUL, since a full field has no terminator.
std::string tagText(const uint8_t* field, size_t size) {
    size_t length = 0;
    while (length < size && field[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(field), length);
}

} // namespace

bool parseMp3FrameHeader(const uint8_t* bytes, size_t available, Mp3FrameHeader& header) {
    if (available < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    const int bitrateIndex = bytes[2] >> 4;
    const int rateIndex = (bytes[2] >> 2) & 3;
    // These are the reserved version, layer and rate and the forbidden bitrate index. Refusing
    // them here keeps the table lookups below in range.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;

    header.mpegVersion = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    // The layer is stored backwards: bits 3 mean layer 1, bits 1 mean layer 3.
    header.layer = 4 - layerBits;
    // The bit is inverted: 0 means that a CRC follows the header.
    header.crcProtected = (bytes[1] & 1) == 0;
    header.bitrateKbps = kBitrates[header.mpegVersion == 1 ? 0 : 1][header.layer - 1][bitrateIndex];
    header.sampleRate = kSampleRates[rateIndex] / (header.mpegVersion == 1   ? 1
                                                   : header.mpegVersion == 2 ? 2
                                                                             : 4);
    header.padding = (bytes[2] >> 1) & 1;
    header.privateBit = bytes[2] & 1;
    header.channelMode = static_cast<MpegChannelMode>(bytes[3] >> 6);
    header.modeExtension = (bytes[3] >> 4) & 3;
    header.copyright = (bytes[3] >> 3) & 1;
    header.original = (bytes[3] >> 2) & 1;
    header.emphasis = bytes[3] & 3;

    if (header.layer == 1) {
        header.samplesPerFrame = 384;
    } else if (header.layer == 3 && header.mpegVersion != 1) {
        header.samplesPerFrame = 576;
    } else {
        header.samplesPerFrame = 1152;
    }
    // Bitrate index 0 is free format, where the header alone does not give a length.
    if (header.bitrateKbps == 0) {
        header.frameBytes = 0;
    } else if (header.layer == 1) {
        // Layer 1 counts in slots of four bytes, so the division is rounded down to whole slots
        // before the multiplication, and padding adds a slot, not a byte.
        header.frameBytes = static_cast<uint32_t>(
            (12 * header.bitrateKbps * 1000 / header.sampleRate + (header.padding ? 1 : 0)) * 4);
    } else {
        // For MPEG-1 layer 3 at 128 kbit/s and 44100 Hz: 1152 / 8 * 128 * 1000 / 44100 = 417
        // bytes, or 418 with padding. The multiplications come first so that only the last
        // division rounds.
        header.frameBytes = static_cast<uint32_t>(header.samplesPerFrame / 8 * header.bitrateKbps *
                                                      1000 / header.sampleRate +
                                                  (header.padding ? 1 : 0));
    }
    return true;
}

bool parseId3v1Tag(const uint8_t* tag, size_t available, Id3v1Fields& fields) {
    if (available < kId3v1TagBytes || std::memcmp(tag, "TAG", 3) != 0)
        return false;
    // The fields lie at fixed places after "TAG": 3 + 30 + 30 + 30 + 4 + 30 bytes put the genre at
    // byte 127.
    fields.title = tagText(tag + 3, 30);
    fields.artist = tagText(tag + 33, 30);
    fields.album = tagText(tag + 63, 30);
    fields.year = tagText(tag + 93, 4);
    fields.comment = tagText(tag + 97, 30);
    fields.genre = tag[127];
    return true;
}

namespace {

// Takes an ID3v1 tag off the end of the file's first `end` bytes, when they
// end in one; false when those bytes cannot be read.
bool takeTag(const Mp3ByteSource& read, uint64_t& end, Mp3Scan& scan) {
    // Too short to hold a tag is no failure: true with hasId3v1Tag still false tells the caller to
    // go on.
    if (end < kId3v1TagBytes)
        return true;
    uint8_t tag[kId3v1TagBytes];
    if (!read(end - kId3v1TagBytes, tag, kId3v1TagBytes)) {
        scan.problem = "cannot read the last " + std::to_string(kId3v1TagBytes) + " bytes";
        return false;
    }
    if (!parseId3v1Tag(tag, kId3v1TagBytes, scan.tag))
        return true;
    scan.hasId3v1Tag = true;
    // The frame walk ends where the tag begins, so tag bytes are not taken for a frame.
    end -= kId3v1TagBytes;
    return true;
}

} // namespace

Mp3Scan scanMp3File(uint64_t size, const Mp3ByteSource& read, const Mp3FrameVisitor& visit) {
    Mp3Scan scan;
    uint64_t end = size;
    if (!takeTag(read, end, scan))
        return scan;

    uint64_t offset = 0;
    while (offset < end) {
        uint8_t bytes[4];
        // Near the end fewer than four bytes may be left; the header parser then refuses them and
        // the walk reports the place.
        const size_t available = end - offset < 4 ? static_cast<size_t>(end - offset) : 4;
        Mp3FrameHeader header{};
        if (!read(offset, bytes, available)) {
            scan.problem = "cannot read at byte " + std::to_string(offset);
            break;
        }
        if (!parseMp3FrameHeader(bytes, available, header)) {
            scan.problem = "no frame header at byte " + std::to_string(offset);
            break;
        }
        // A length of 0 would leave the offset where it is and the loop would not end.
        if (header.frameBytes == 0) {
            scan.problem = "free-format frame at byte " + std::to_string(offset);
            break;
        }
        // Compared with the bytes left, so the offset is not moved past `end`.
        if (header.frameBytes > end - offset) {
            scan.problem = "frame at byte " + std::to_string(offset) + " is cut short (" +
                           std::to_string(end - offset) + " of " +
                           std::to_string(header.frameBytes) + " bytes)";
            break;
        }
        visit(header, offset);
        ++scan.frameCount;
        offset += header.frameBytes;
    }
    // The offset moved only over whole frames, so it is also their total size, even after an early
    // stop.
    scan.audioBytes = offset;
    // A missing tag is told only when the walk found nothing else; an empty file ends here too.
    if (scan.problem.empty() && !scan.hasId3v1Tag)
        scan.problem = "no ID3v1 tag at the end";
    return scan;
}

Mp3FileLayout readMp3File(const std::vector<uint8_t>& bytes) {
    Mp3FileLayout layout;
    const Mp3Scan scan = scanMp3File(
        bytes.size(),
        [&bytes](uint64_t offset, uint8_t* into, size_t count) {
            // Needs no check of its own: the scan asks only for ranges within the size it was
            // given.
            std::memcpy(into, bytes.data() + offset, count);
            return true;
        },
        [&layout](const Mp3FrameHeader& header, uint64_t offset) {
            layout.frames.push_back(header);
            layout.frameOffsets.push_back(static_cast<size_t>(offset));
        });
    layout.audioBytes = static_cast<size_t>(scan.audioBytes);
    layout.hasId3v1Tag = scan.hasId3v1Tag;
    layout.tag = scan.tag;
    layout.problem = scan.problem;
    return layout;
}

const char* channelModeName(MpegChannelMode mode) {
    switch (mode) {
    case MpegChannelMode::Stereo:
        return "stereo";
    case MpegChannelMode::JointStereo:
        return "joint stereo";
    case MpegChannelMode::DualChannel:
        return "dual channel";
    case MpegChannelMode::Mono:
        return "mono";
    }
    // Not reached for a parsed header, whose two mode bits give one of the four values.
    return "?";
}
