// Which of the rips in one log file is the disc's: EAC appends a later rip,
// of the same disc or another, to the same file.
#pragma once

#include "proof/extraction_log.h"
#include "core/outcome.h"

#include <cstdint>
#include <string>
#include <vector>

// The disc being proved, as its sheet lays it out.
struct DiscShape {
    std::vector<int> audioTracks;  // numbers, in disc order
    std::vector<uint64_t> sectors; // of each audio track
    std::vector<int> otherTracks;  // the sheet's data tracks
};

// The rip whose table of contents fits the disc (the same audio tracks, of
// the same lengths, or moved gaps aside of the same length in all); of
// several that fit, the last. A rip without a table fits when its tracks are
// the disc's. Says which was taken when the file holds more than one ("the
// log's 2nd rip, 3. March 2019"); fails, naming each rip's mismatch, when
// none fits.
Outcome chooseRip(const std::vector<ExtractionLog>& rips, const DiscShape& disc, size_t& chosen);

// "1st", "2nd", "3rd", "4th".
std::string ripOrdinal(size_t index);
