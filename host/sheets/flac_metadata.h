// The metadata of a FLAC file: the "fLaC" signature (after an ID3v2 tag, as
// some taggers put one before it), then the metadata blocks up to the first
// audio frame. Reads STREAMINFO (the audio's format, length and MD5
// signature), VORBIS_COMMENT and CUESHEET, and notes where the audio begins;
// the other blocks are stepped over. Takes the file's first bytes; every read
// goes through one bounds-checked cursor. No Windows calls.
#pragma once

#include "sheets/flac_cue_sheet.h"
#include "core/outcome.h"
#include "sheets/vorbis_comment.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct FlacStreamInfo {
    uint32_t minBlockSize = 0;
    uint32_t maxBlockSize = 0;
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
    uint64_t totalSamples = 0; // per channel; 0 when the encoder did not know
    std::array<uint8_t, 16> md5{};

    bool hasMd5() const; // all zeros: none was stored
    // 16-bit stereo at 44100 Hz: what the plug-in takes.
    bool isCdAudio() const;
    // "24-bit mono at 48000 Hz" and the like.
    std::string describe() const;
};

struct FlacMetadata {
    bool signatureFound = false;  // false: not a FLAC file (the error says what it starts as)
    uint64_t signatureOffset = 0; // where "fLaC" stands
    FlacStreamInfo streamInfo;
    bool hasSeekTable = false;
    bool hasComment = false;
    VorbisComment comment;
    bool hasCueSheet = false;
    FlacCueSheet cueSheet;
    uint64_t audioOffset = 0; // the first frame's byte offset
    // Not 0: the bytes given end inside the metadata; give the file's first
    // neededBytes and read again (never more than the file holds).
    uint64_t neededBytes = 0;
};

// head: the first `size` bytes of a file of fileSize bytes. Fails, saying
// what is wrong, for a file that is not FLAC, a missing or malformed
// STREAMINFO, a block of a reserved type, a block that runs past the end of
// the file, two VORBIS_COMMENT or CUESHEET blocks, or a malformed CUESHEET;
// warns of a VORBIS_COMMENT cut short.
Outcome readFlacMetadata(const uint8_t* head, size_t size, uint64_t fileSize,
                         FlacMetadata& metadata);
