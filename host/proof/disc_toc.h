// A CD's table of contents as the disc IDs see it: where each track starts,
// whether it is audio, its session, and where the disc ends.
//
// Offsets count sectors (1/75 s) from the start of the disc's program area,
// the first track's INDEX 01 less its hidden pregap: the first track's
// offset is that pregap, 0 on most discs. An enhanced CD (audio, then data
// in a second session) has its data track kSessionGapSectors after the
// audio's lead-out; a mixed-mode CD has its data track first, in the one
// session.
#pragma once

#include "core/outcome.h"

#include <cstdint>
#include <vector>

// Between an enhanced CD's sessions: the first session's lead-out (6750),
// the second's lead-in (4500) and the data track's pregap (150).
constexpr uint32_t kSessionGapSectors = 11400;
// Sector 0 is at 00:02:00 of the disc's time, after the lead-in's 150 sectors.
constexpr uint32_t kTimeOfSectorZero = 150;

struct TocTrack {
    int number = 0;
    uint32_t offset = 0; // its INDEX 01
    bool audio = true;
    int session = 1;
};

struct DiscToc {
    std::vector<TocTrack> tracks; // in disc order, numbers ascending
    uint32_t leadOut = 0;         // one past the last track's last sector
    // A track (a data track, as a rule) whose length is not known: the
    // offsets of the tracks after it and the lead-out are then not known
    // either, and no ID that needs them is guessed. 0 when all is known.
    int unknownLengthTrack = 0;

    bool known(size_t track) const;
    bool leadOutKnown() const { return unknownLengthTrack == 0; }
    size_t audioTrackCount() const;
};

// The tracks' offsets ascend and the lead-out lies after the last one.
bool tocHoldsTogether(const DiscToc& toc);

// Completes a table of contents built from a cue sheet with the one an
// extraction log gives: the data tracks the sheet leaves out (an enhanced
// CD's, as rippers write their sheets) or whose length it cannot tell, and
// the lead-out. Only when the two agree on every offset both know; where
// they differ, the sheet's is kept and a warning says where.
Outcome completeTocFromLog(DiscToc& toc, const DiscToc& logToc);
