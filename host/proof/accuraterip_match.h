// A rip's AccurateRip checksums against the database's pressings: each
// track by v1 and by v2 against every pressing, the best confidence kept.
#pragma once

#include "proof/accuraterip_file.h"
#include "proof/track_checksums.h"

#include <string>
#include <vector>

struct AccurateRipMatch {
    bool accurate = false;
    int confidence = 0; // of the best pressing that matches
    int version = 0;    // 1 or 2: the checksum that matched it
    // What the pressings hold for the track, for a track that matches none.
    std::vector<AccurateRipEntry> database;
};

// The audio track at `index` (0 for the disc's first) against every pressing.
AccurateRipMatch matchAccurateRipTrack(const std::vector<AccurateRipPressing>& pressings,
                                       size_t index, const TrackChecksums& track);

// tracks: the audio tracks' checksums in disc order, as many as each
// pressing has (readAccurateRipFile checks the count against the disc's).
std::vector<AccurateRipMatch> matchAccurateRip(const std::vector<AccurateRipPressing>& pressings,
                                               const std::vector<TrackChecksums>& tracks);

// "accurately ripped (confidence 12, v2)", or "not accurate: v1 1a2b3c4d,
// v2 5e6f7a8b; the database has 0badf00d (confidence 3)".
std::string accurateRipVerdictText(const AccurateRipMatch& match, const TrackChecksums& track);
