// The AccurateRip database asked about a rip: the disc's file fetched from
// BASE, read, and each track's checksums matched against its pressings.
// Not reaching the database is a note and a file that cannot be its disc's
// a warning: either way the work goes on, with no verdicts.
#pragma once

#include "readers/accuraterip_match.h"
#include "readers/disc_ids.h"
#include "readers/outcome.h"

#include <string>
#include <vector>

// A disc's file holds a record of a few hundred bytes a pressing.
constexpr size_t kMostAccurateRipFileBytes = 1 << 20;

struct AccurateRipLookup {
    Outcome outcome = Outcome::success(); // its notes and warnings; always ok
    // One a track, in disc order, when the database had its say: how the
    // track matched, or that the disc is not in it.
    std::vector<std::string> verdicts;
    size_t notAccurate = 0; // tracks the database has other checksums for
};

// tracks: the disc's audio tracks' checksums, disc.audioTracks of them.
AccurateRipLookup lookUpAccurateRip(const std::string& base, const AccurateRipDiscId& disc,
                                    const std::vector<TrackChecksums>& tracks);
