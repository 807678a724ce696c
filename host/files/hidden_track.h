// The audio before a sheet's first track (its hidden pregap, rip_plan.h) read
// through to see whether it holds sound: a hidden track is ripped as track 0
// unless it is digital silence, every sample 0, which is never a track.
#pragma once

#include "files/cue_input.h"
#include "core/outcome.h"

// False in `sound` for no such audio or silence alone; fails on a read error.
Outcome hiddenTrackHasSound(const CueInput& input, bool& sound);
