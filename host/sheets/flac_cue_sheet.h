// FLAC's CUESHEET metadata block as the file holds it: the tracks with their
// offsets in samples from the start of the stream, each with its index
// points (offsets from the track's own), and the lead-out as the last track.
// Takes the block's bytes; no Windows calls.
#pragma once

#include "core/outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FlacCueIndex {
    uint64_t offset = 0; // samples from the track's offset
    int number = 0;
};

struct FlacCueTrack {
    uint64_t offset = 0; // samples from the start of the stream
    int number = 0;      // 170 (CD) or 255: the lead-out
    std::string isrc;
    bool audio = true;
    bool preEmphasis = false;
    std::vector<FlacCueIndex> indexes;
};

struct FlacCueSheet {
    std::string catalog;
    uint64_t leadInSamples = 0;
    bool isCd = false;
    std::vector<FlacCueTrack> tracks; // the lead-out last
};

// Fails when the block is cut short or longer than its tracks; the text
// follows the block's name ("ends inside its track 3 of 12").
Outcome parseFlacCueSheetBlock(const uint8_t* bytes, size_t size, FlacCueSheet& sheet);
