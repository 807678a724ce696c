// The header of an ID3v2 tag (versions 2.2, 2.3 and 2.4) as other programs
// put it at the start of an MP3 file: 10 bytes that give the tag's length,
// so that the frames after it can be found. Its frames are TagLib's to read
// (tagging/id3v2_reader.h).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kId3v2HeaderBytes = 10;

struct Id3v2Header {
    int majorVersion = 0; // 2, 3 or 4
    int revision = 0;
    bool footer = false; // 2.4: ten more bytes after the frames
    uint32_t bodyBytes = 0;
    uint64_t totalBytes() const { return kId3v2HeaderBytes + bodyBytes + (footer ? 10 : 0); }
};

// False when the bytes are no ID3v2 header ("ID3", a known version, a
// length of seven-bit bytes).
bool parseId3v2Header(const uint8_t* bytes, size_t available, Id3v2Header& header);
