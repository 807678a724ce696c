// The metadata of a FLAC file as libFLAC reads it, in the one pass the
// opener makes over the file: STREAMINFO (the audio's format, its length
// and whether an MD5 signature of it is kept), VORBIS_COMMENT, CUESHEET and
// PICTURE. Every block is seen, so that a damaged one is named by the byte
// it starts at; libFLAC reads no block past its length or past the file.
#pragma once

#include "core/outcome.h"
#include "decoders/image_picture.h"
#include "decoders/stream_file.h"
#include "sheets/embedded_sheet.h"
#include "sheets/tag_fields.h"

#include <cstdint>
#include <string>
#include <vector>

struct FlacStreamInfo {
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
    uint64_t totalSamples = 0; // per channel; 0 when the encoder did not know
    bool hasMd5 = false;       // false: all zeros, none was stored

    // 16-bit stereo at 44100 Hz: what the plug-in takes.
    bool isCdAudio() const;
    // "24-bit mono at 48000 Hz" and the like.
    std::string describe() const;
};

struct FlacMetadata {
    FlacStreamInfo streamInfo;
    TagFields comment; // the VORBIS_COMMENT's NAME=value fields; one without '=' is left out
    bool hasCueSheet = false;
    FlacCueSheet cueSheet;
    std::vector<ImagePicture> pictures; // in the file's order
};

// `file`: open, with "fLaC" at signatureOffset (after an ID3v2 tag, when one
// is there). Fails, saying what is wrong, for a first block that is not
// STREAMINFO or a second one, one of the wrong length or with values no
// stream has, a block of the invalid type 127, one that runs past the end
// of the file or holds what its length does not, two VORBIS_COMMENT or
// CUESHEET blocks, metadata past 256 MB, or a read that fails; warns of a
// VORBIS_COMMENT cut short (the fields before the break are kept).
Outcome readFlacMetadata(StreamFile& file, uint64_t signatureOffset, FlacMetadata& metadata);
