// A rip's AccurateRip checksums against the database's pressings: each
// track by v1 and by v2 against every pressing at the offset it was read
// at, the best confidence kept; then, for the tracks that match none there,
// the read offset (within 2939 frames) at which the most of them match one
// pressing by v1, each of those proved by its v2 at that offset as well; and
// so on for the tracks left, until no offset makes one more match. A
// checksum of 0 is a track too short to count: it never matches.
#pragma once

#include "proof/accuraterip_file.h"
#include "proof/track_checksums.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AccurateRipMatch {
    bool accurate = false;
    int confidence = 0; // of the best pressing that matches
    int version = 0;    // at offset 0: 1 or 2, the checksum that matched it
    // At another offset: where, in which pressing (1 for the answer's
    // first), and which checksums matched there ("v1", "v2", "v1+v2").
    int offset = 0;
    size_t pressing = 0;
    std::string versions;
    // What the pressings hold for the track, for a track that matches none.
    std::vector<AccurateRipEntry> database;
};

// Tracks that match one pressing at one offset other than 0.
struct AccurateRipOffsetMatch {
    int offset = 0;
    size_t pressing = 0; // 1 for the answer's first
    int confidence = 0;  // the least of those tracks' in that pressing
    size_t tracks = 0;
};

struct AccurateRipDiscMatch {
    std::vector<AccurateRipMatch> tracks;        // one a track, in disc order
    std::vector<AccurateRipOffsetMatch> offsets; // in the order found
};

// The audio track at `index` (0 for the disc's first) against every pressing.
AccurateRipMatch matchAccurateRipTrack(const std::vector<AccurateRipPressing>& pressings,
                                       size_t index, const TrackChecksums& track);

// tracks: the audio tracks' checksums in disc order, as many as each
// pressing has (readAccurateRipFile checks the count against the disc's).
std::vector<AccurateRipMatch> matchAccurateRip(const std::vector<AccurateRipPressing>& pressings,
                                               const std::vector<TrackChecksums>& tracks);

// The track at `index` read `offset` frames later: its v2, or nothing when
// it cannot be read so.
using ShiftedV2 = std::function<std::optional<uint32_t>(size_t index, int offset)>;

// disc: each audio track's checksums in disc order, null for a track not
// read (its match stays empty and not accurate). Offsets are looked for
// only where the windows were kept.
AccurateRipDiscMatch matchAccurateRipDisc(const std::vector<AccurateRipPressing>& pressings,
                                          const std::vector<const TrackChecksums*>& disc,
                                          const ShiftedV2& shiftedV2);

// "accurately ripped (confidence 12, v2)", "accurately ripped with offset
// +6 (pressing 2, confidence 7, v1+v2)", or "not accurate: v1 1a2b3c4d,
// v2 5e6f7a8b; the database has 0badf00d (confidence 3)".
std::string accurateRipVerdictText(const AccurateRipMatch& match, const TrackChecksums& track);

// "accurately ripped with offset +6: 11 of 12 tracks (pressing 2, confidence 7)".
std::string accurateRipOffsetText(const AccurateRipOffsetMatch& match, size_t discTracks);

// "+6", "-30", "0".
std::string offsetText(int offset);
