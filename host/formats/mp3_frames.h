// Reads an MP3 file as Vantrel writes it: a run of MPEG audio frames and an
// optional 128-byte ID3v1 tag at the end. Bounds-checked throughout; used by
// `vantrel-host inspect` and by the end-to-end tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class MpegChannelMode : uint8_t { Stereo = 0, JointStereo = 1, DualChannel = 2, Mono = 3 };

struct Mp3FrameHeader {
    int mpegVersion; // 1, 2, or 25 for MPEG 2.5
    int layer;       // 1..3
    bool crcProtected;
    int bitrateKbps; // 0 for "free format"
    int sampleRate;
    bool padding;
    bool privateBit;
    MpegChannelMode channelMode;
    int modeExtension;
    bool copyright;
    bool original;
    int emphasis;
    uint32_t frameBytes; // 0 when the length cannot be known (free format)
    uint32_t samplesPerFrame;
};

// Parses the 4-byte header at bytes[0..3]; false when it is no valid header.
bool parseMp3FrameHeader(const uint8_t* bytes, size_t available, Mp3FrameHeader& header);

struct Id3v1Fields {
    std::string title; // up to the first NUL, at most 30 bytes
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    uint8_t genre;
};

// The fields of a 128-byte ID3v1 tag; false when the bytes do not start "TAG".
bool parseId3v1Tag(const uint8_t* bytes, size_t available, Id3v1Fields& tag);
constexpr size_t kId3v1TagBytes = 128;

struct Mp3FileLayout {
    std::vector<Mp3FrameHeader> frames;
    std::vector<size_t> frameOffsets;
    size_t audioBytes = 0; // bytes covered by whole frames from offset 0
    bool hasId3v1Tag = false;
    Id3v1Fields tag{};
    // A finding about the file, not a failure of the reading: empty when the
    // file is frames from byte 0, then at most the tag, with nothing before,
    // between or after; else what was found instead. What was read up to
    // there is in the fields above either way.
    std::string problem;
};

Mp3FileLayout readMp3File(const std::vector<uint8_t>& bytes);

// The same walk over a file of any size, read piece by piece: each frame is
// handed to `visit` as it is found, none kept.
using Mp3ByteSource = std::function<bool(uint64_t offset, uint8_t* bytes, size_t count)>;
using Mp3FrameVisitor = std::function<void(const Mp3FrameHeader& header, uint64_t offset)>;

struct Mp3Scan {
    uint64_t frameCount = 0;
    uint64_t audioBytes = 0;
    bool hasId3v1Tag = false;
    Id3v1Fields tag{};
    // A finding about the file as in Mp3FileLayout (the frames before it are
    // counted); or that the source failed to read, where the walk stopped.
    std::string problem;
};

Mp3Scan scanMp3File(uint64_t size, const Mp3ByteSource& read, const Mp3FrameVisitor& visit);

const char* channelModeName(MpegChannelMode mode);
