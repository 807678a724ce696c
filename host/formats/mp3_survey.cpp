#include "formats/mp3_survey.h"

#include "core/byte_cursor.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kApeFooterBytes = 32;
// Read into memory to list its frames; a larger tag is skipped unread.
constexpr uint64_t kLargestTagListed = 64ull * 1024 * 1024;
// Free-format frames are at most 640 kbit/s: 5760 bytes at 8000 Hz.
constexpr uint64_t kLongestFreeFrame = 8192;
// Places of junk named one by one; those after are counted.
constexpr size_t kJunkNamed = 20;

std::string at(uint64_t offset) {
    return "at byte " + std::to_string(offset);
}

// Frames of one stream share their version, layer and sample rate: a header
// that differs is a chance pattern in junk.
bool sameStream(const Mp3FrameHeader& a, const Mp3FrameHeader& b) {
    return a.mpegVersion == b.mpegVersion && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

class FrameWalk {
  public:
    FrameWalk(const Mp3ByteSource& read, uint64_t end, Mp3Survey& survey)
        : read_(read), end_(end), survey_(survey) {}

    // The frames from `start` to the end of the audio.
    void walk(uint64_t start, const Mp3FrameVisitor& visit);

  private:
    bool readAt(uint64_t offset, uint8_t* bytes, size_t count) {
        if (read_(offset, bytes, count))
            return true;
        if (!failed_)
            survey_.problems.push_back("cannot read " + at(offset));
        failed_ = true;
        return false;
    }
    bool headerAt(uint64_t offset, Mp3FrameHeader& header);
    bool frameAt(uint64_t offset, bool confirm, Mp3FrameHeader& header);
    bool freeFrameBytes(uint64_t offset, Mp3FrameHeader& header);
    uint64_t nextFrame(uint64_t from);
    void takeInfoFrame(uint64_t offset, const Mp3FrameHeader& header);
    void junk(uint64_t offset, uint64_t next);

    const Mp3ByteSource& read_;
    uint64_t end_;
    Mp3Survey& survey_;
    std::optional<Mp3FrameHeader> stream_;
    uint32_t freeSlotBytes_ = 0; // a free-format frame's length without padding
    size_t junkPlaces_ = 0;
    bool failed_ = false;
};

bool FrameWalk::headerAt(uint64_t offset, Mp3FrameHeader& header) {
    uint8_t bytes[4];
    if (end_ - offset < 4 || !readAt(offset, bytes, 4) || !parseMp3FrameHeader(bytes, 4, header))
        return false;
    return !stream_ || sameStream(*stream_, header);
}

// A free-format frame runs to the next header of the stream: its length,
// padding aside, is the same for every frame of the file.
bool FrameWalk::freeFrameBytes(uint64_t offset, Mp3FrameHeader& header) {
    const uint32_t padding = header.padding ? (header.layer == 1 ? 4 : 1) : 0;
    if (freeSlotBytes_ != 0) {
        header.frameBytes = freeSlotBytes_ + padding;
        return true;
    }
    const uint64_t last = std::min(end_, offset + kLongestFreeFrame);
    for (uint64_t next = offset + 8; next + 4 <= last && !failed_; ++next) {
        Mp3FrameHeader following{};
        if (headerAt(next, following) && following.bitrateKbps == 0 &&
            following.channelMode == header.channelMode) {
            freeSlotBytes_ = static_cast<uint32_t>(next - offset) - padding;
            header.frameBytes = freeSlotBytes_ + padding;
            return true;
        }
    }
    if (end_ - offset > kLongestFreeFrame)
        return false;
    header.frameBytes = static_cast<uint32_t>(end_ - offset); // the only frame
    return true;
}

// A frame at `offset` that fits before the end; `confirm`: only when the
// next frame's header follows it too (or it ends the audio), as a frame
// found after junk must.
bool FrameWalk::frameAt(uint64_t offset, bool confirm, Mp3FrameHeader& header) {
    if (!headerAt(offset, header))
        return false;
    if (header.bitrateKbps == 0 && !freeFrameBytes(offset, header))
        return false;
    if (header.frameBytes < 4 || header.frameBytes > end_ - offset)
        return false;
    const uint64_t next = offset + header.frameBytes;
    if (!confirm || next == end_)
        return true;
    Mp3FrameHeader following{};
    const std::optional<Mp3FrameHeader> stream = stream_;
    stream_ = header;
    const bool followed = headerAt(next, following);
    stream_ = stream;
    return followed;
}

// The offset of the next frame that a second one follows; the end when none.
uint64_t FrameWalk::nextFrame(uint64_t from) {
    uint8_t window[64 * 1024];
    for (uint64_t start = from; start + 4 <= end_ && !failed_;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(sizeof window, end_ - start));
        if (!readAt(start, window, count))
            break;
        for (size_t i = 0; i < count; ++i) {
            Mp3FrameHeader header{};
            if (window[i] == 0xFF && frameAt(start + i, true, header))
                return start + i;
        }
        start += count;
    }
    return end_;
}

void FrameWalk::takeInfoFrame(uint64_t offset, const Mp3FrameHeader& header) {
    std::vector<uint8_t> frame(header.frameBytes);
    if (!readAt(offset, frame.data(), frame.size()))
        return;
    survey_.infoFrame = readMp3InfoFrame(header, frame.data(), frame.size());
    survey_.infoFrameOffset = offset;
}

void FrameWalk::junk(uint64_t offset, uint64_t next) {
    if (junkPlaces_++ < kJunkNamed)
        survey_.problems.push_back(std::to_string(next - offset) + " bytes of junk " + at(offset) +
                                   (next == end_ ? " after the last frame" : ""));
}

void FrameWalk::walk(uint64_t start, const Mp3FrameVisitor& visit) {
    uint64_t offset = start;
    while (offset < end_ && !failed_) {
        Mp3FrameHeader header{};
        if (frameAt(offset, !stream_, header)) {
            const bool first = !stream_;
            stream_ = header;
            if (first)
                takeInfoFrame(offset, header);
            if (!first || !survey_.infoFrame) {
                visit(header, offset);
                ++survey_.audioFrames;
                survey_.audioBytes += header.frameBytes;
                survey_.decodedSamples += header.samplesPerFrame;
            }
            offset += header.frameBytes;
            continue;
        }
        const uint64_t next = nextFrame(offset + 1);
        if (failed_)
            break;
        Mp3FrameHeader cut{};
        if (next == end_ && stream_ && headerAt(offset, cut) && cut.frameBytes > end_ - offset) {
            survey_.problems.push_back("frame " + at(offset) + " is cut short (" +
                                       std::to_string(end_ - offset) + " of " +
                                       std::to_string(cut.frameBytes) + " bytes)");
            break;
        }
        if (next == end_ && !stream_) {
            survey_.problems.push_back("no MPEG audio frame " + at(offset) + " or after");
            break;
        }
        junk(offset, next);
        offset = next;
    }
    if (!stream_ && !failed_ && survey_.problems.empty())
        survey_.problems.push_back("no MPEG audio frame in the file");
    if (junkPlaces_ > kJunkNamed)
        survey_.problems.push_back(std::to_string(junkPlaces_ - kJunkNamed) +
                                   " more places of junk");
}

uint32_t littleEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

// The tags at the end, the ID3v1 tag last and an APEv2 tag before it; `end`
// is moved to where they start.
bool takeEndTags(const Mp3ByteSource& read, uint64_t& end, Mp3Survey& survey) {
    if (end >= kId3v1TagBytes) {
        uint8_t tag[kId3v1TagBytes];
        if (!read(end - kId3v1TagBytes, tag, kId3v1TagBytes)) {
            survey.problems.push_back("cannot read " + at(end - kId3v1TagBytes));
            return false;
        }
        if (parseId3v1Tag(tag, kId3v1TagBytes, survey.id3v1)) {
            end -= kId3v1TagBytes;
            survey.id3v1Place = Mp3TagSpan{end, kId3v1TagBytes};
        }
    }
    if (end < kApeFooterBytes)
        return true;
    uint8_t footer[kApeFooterBytes];
    if (!read(end - kApeFooterBytes, footer, kApeFooterBytes)) {
        survey.problems.push_back("cannot read " + at(end - kApeFooterBytes));
        return false;
    }
    if (std::memcmp(footer, "APETAGEX", 8) != 0)
        return true;
    // The size counts the items and the footer; a header, when the flags
    // say there is one, comes before them.
    const uint64_t hasHeader = littleEndian32(footer + 20) >> 31;
    const uint64_t bytes = uint64_t{littleEndian32(footer + 12)} + hasHeader * kApeFooterBytes;
    if (bytes < kApeFooterBytes || bytes > end) {
        survey.problems.push_back("the APEv2 tag ending " + at(end) + " gives a length of " +
                                  std::to_string(bytes) + " bytes, which the file has not");
        return true;
    }
    end -= bytes;
    survey.apeTag = Mp3TagSpan{end, bytes};
    return true;
}

// The ID3v2 tag at the start, and the offset after it.
uint64_t takeId3v2Tag(const Mp3ByteSource& read, uint64_t end, Mp3Survey& survey) {
    uint8_t bytes[kId3v2HeaderBytes];
    Id3v2Header header;
    if (end < kId3v2HeaderBytes || !read(0, bytes, kId3v2HeaderBytes) ||
        !parseId3v2Header(bytes, kId3v2HeaderBytes, header))
        return 0;
    survey.id3v2 = header;
    if (header.totalBytes() > end) {
        survey.problems.push_back("the ID3v2 tag at byte 0 gives a length of " +
                                  std::to_string(header.totalBytes()) +
                                  " bytes, past the file's audio");
        return end;
    }
    if (header.totalBytes() <= kLargestTagListed) {
        survey.id3v2Bytes.resize(static_cast<size_t>(header.totalBytes()));
        if (!read(0, survey.id3v2Bytes.data(), survey.id3v2Bytes.size()))
            survey.id3v2Bytes.clear();
    }
    return header.totalBytes();
}

// What the info frame says, held against the frames found.
void checkInfoFrame(Mp3Survey& survey) {
    if (!survey.infoFrame)
        return;
    const Mp3InfoFrame& info = *survey.infoFrame;
    const std::string where = "the " + info.kind + " header " + at(survey.infoFrameOffset);
    if (info.frames && *info.frames != survey.audioFrames)
        survey.problems.push_back(where + " counts " + std::to_string(*info.frames) +
                                  " frames, the file holds " + std::to_string(survey.audioFrames));
    if (info.lame && !info.lame->crcMatches)
        survey.problems.push_back(where + ": its LAME extension's CRC does not match its bytes");
}

} // namespace

uint64_t Mp3Survey::trackSamples(uint32_t samplesPerFrame) const {
    uint64_t samples = decodedSamples;
    if (infoFrame && infoFrame->frames)
        samples = uint64_t{*infoFrame->frames} * samplesPerFrame;
    if (infoFrame && infoFrame->lame) {
        const uint64_t dropped = uint64_t{infoFrame->lame->delay} + infoFrame->lame->padding;
        samples = samples > dropped ? samples - dropped : 0;
    }
    return samples;
}

Mp3Survey surveyMp3File(uint64_t size, const Mp3ByteSource& read, const Mp3FrameVisitor& visit) {
    Mp3Survey survey;
    uint64_t end = size;
    if (!takeEndTags(read, end, survey))
        return survey;
    const uint64_t start = takeId3v2Tag(read, end, survey);
    FrameWalk(read, end, survey).walk(start, visit);
    checkInfoFrame(survey);
    return survey;
}
