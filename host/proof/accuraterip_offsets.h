// A track's AccurateRip v1 as it would be had the disc been read some frames
// later (a positive offset) or earlier: another pressing of the disc, or a
// drive whose read offset was set wrong, gives every track shifted so. v1 is
// a weighted sum, so a shift by d frames changes it by the sums of the words
// shifted out at one end of the counted range and in at the other, and by d
// times the plain sum of the range: the track's own checksums and the windows
// kept at either end of it and its neighbours (OffsetWindows) give every
// offset within 2939 frames, with no second read. Words shifted in from
// beyond the disc's first or last audio track are silence, as a drive reads
// them.
#pragma once

#include "proof/track_checksums.h"

#include <optional>
#include <vector>

constexpr int kMostAccurateRipOffset = static_cast<int>(kAccurateRipEdgeFrames) - 1; // 2939

// v1 at offsets -2939 ... +2939, at [offset + 2939].
using ShiftedV1 = std::vector<std::optional<uint32_t>>;

// disc: each audio track's checksums in disc order, null for one not read.
// The track at `index` at every offset; an offset is empty where a word it
// needs was not kept (a track not read, or read without its windows).
ShiftedV1 shiftedAccurateRipV1(const std::vector<const TrackChecksums*>& disc, size_t index);
