// The AccurateRip database asked about a rip: the disc's file fetched from
// BASE, read, and each track's checksums matched against its pressings, at
// the offset read or another (accuraterip_match.h).
// Not reaching the database is a note and a file that cannot be its disc's
// a warning: either way the work goes on, with no verdicts.
#pragma once

#include "commands/accuraterip_option.h"
#include "files/cue_input.h"
#include "proof/accuraterip_match.h"
#include "proof/disc_ids.h"
#include "core/outcome.h"

#include <optional>
#include <string>
#include <vector>

// A disc's file holds a record of a few hundred bytes a pressing.
constexpr size_t kMostAccurateRipFileBytes = 1 << 20;

// The disc's audio tracks' checksums in disc order, one a track the disc's
// AccurateRip ID counts; a track that was not read (left out, or failed) is
// empty. Tracks read with their offset windows can match at other offsets.
using DiscChecksums = std::vector<std::optional<TrackChecksums>>;

struct AccurateRipLookup {
    Outcome outcome = Outcome::success(); // its notes and warnings; always ok
    // One a track, in disc order, when the database had its say: how the
    // track matched, or that the disc is not in it; "" for a track not read.
    std::vector<std::string> verdicts;
    // The disc's tracks that match at another offset, a line an offset:
    // "accurately ripped with offset +6: 11 of 12 tracks (pressing 2, confidence 7)".
    std::vector<std::string> offsetLines;
    size_t notAccurate = 0; // tracks the database has other checksums for
    bool cancelled = false; // by Ctrl+C, while the database was asked
};

// shiftedV2: a track's v2 read at another offset, for a track that matches there by v1.
AccurateRipLookup lookUpAccurateRip(const std::string& base, const AccurateRipDiscId& disc,
                                    const DiscChecksums& tracks, const ShiftedV2& shiftedV2);

// As the user chose: nothing without --accuraterip, and a note instead of a
// question for a disc whose AccurateRip ID is not known.
AccurateRipLookup askAccurateRip(const AccurateRipChoice& choice, const DiscIds& ids,
                                 const DiscChecksums& tracks, const ShiftedV2& shiftedV2);

// A track's v2 at another offset, from a second read of it out of `input`,
// whose plan holds every audio track of the disc.
ShiftedV2 rereadShiftedV2(const CueInput& input);
