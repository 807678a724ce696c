// The AccurateRip database asked about a rip: the disc's file fetched from
// BASE, read, and each track's checksums matched against its pressings.
// Not reaching the database is a note and a file that cannot be its disc's
// a warning: either way the work goes on, with no verdicts.
#pragma once

#include "commands/accuraterip_option.h"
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
// empty.
using DiscChecksums = std::vector<std::optional<TrackChecksums>>;

struct AccurateRipLookup {
    Outcome outcome = Outcome::success(); // its notes and warnings; always ok
    // One a track, in disc order, when the database had its say: how the
    // track matched, or that the disc is not in it; "" for a track not read.
    std::vector<std::string> verdicts;
    size_t notAccurate = 0; // tracks the database has other checksums for
    bool cancelled = false; // by Ctrl+C, while the database was asked
};

AccurateRipLookup lookUpAccurateRip(const std::string& base, const AccurateRipDiscId& disc,
                                    const DiscChecksums& tracks);

// As the user chose: nothing without --accuraterip, and a note instead of a
// question for a disc whose AccurateRip ID is not known.
AccurateRipLookup askAccurateRip(const AccurateRipChoice& choice, const DiscIds& ids,
                                 const DiscChecksums& tracks);
