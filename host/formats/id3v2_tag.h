// An ID3v2 tag (versions 2.2, 2.3 and 2.4) as other programs put it at the
// start of an MP3 file: its 10-byte header, which gives the tag's length,
// and a list of its frames, the texts of text frames in UTF-8. Takes bytes;
// every read is bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kId3v2HeaderBytes = 10;

struct Id3v2Header {
    int majorVersion = 0; // 2, 3 or 4
    int revision = 0;
    bool unsynchronised = false; // the whole tag (2.2, 2.3)
    bool extendedHeader = false;
    bool footer = false; // 2.4: ten more bytes after the frames
    uint32_t bodyBytes = 0;
    uint64_t totalBytes() const { return kId3v2HeaderBytes + bodyBytes + (footer ? 10 : 0); }
};

// False when the bytes are no ID3v2 header ("ID3", a known version, a
// length of seven-bit bytes).
bool parseId3v2Header(const uint8_t* bytes, size_t available, Id3v2Header& header);

struct Id3v2Frame {
    std::string id;      // "TIT2"; three letters in 2.2 ("TT2")
    uint32_t bytes = 0;  // the frame's content, without its header
    bool isText = false; // a text frame (T...) or a comment
    std::string text;    // its text, the values of a list joined by " / "
};

struct Id3v2Frames {
    std::vector<Id3v2Frame> frames;
    // Where the frames stop making sense (empty when they end in padding or
    // at the tag's end): what was read before is kept.
    std::string problem;
};

// tag: the whole tag, header included.
Id3v2Frames readId3v2Frames(const Id3v2Header& header, const std::vector<uint8_t>& tag);
