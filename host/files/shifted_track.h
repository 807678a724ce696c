// A track of a sheet read as a drive with another read offset would have
// read it: its frames taken `offset` frames later on the disc (earlier for a
// negative offset), running into the tracks beside it; frames before the
// first audio track or past the last one's end read as silence. What a
// track's v2 at another offset takes: a second read of that track alone.
#pragma once

#include "files/cue_input.h"
#include "proof/track_checksums.h"
#include "core/outcome.h"

// The audio track at `index` of the plan, shifted by `offset`, through a
// checksummer as its rip would count it (the disc's edges where the plan's
// first and last tracks are).
Outcome checksumShiftedTrack(const CueInput& input, size_t index, int offset, TrackChecksums& sums);
