// One read of a track's PCM, in sector blocks: each block is counted in the
// track's checksums and handed on (to the plug-in, for an encode) in the
// same pass, so proving a rip costs no second read of the image. With a sink, the
// reading, decoding and checksums run on a thread of their own, a block
// ahead of it.
#pragma once

#include "console/progress_bar.h"
#include "core/outcome.h"
#include "files/pcm_source.h"
#include "proof/track_checksums.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Takes one block of at most a sector's frames; a failure stops the pass.
using PcmBlockSink = std::function<Outcome(const uint32_t* frames, size_t count)>;

// Every frame of `sources` through `checksummer` and then `sink` (either may
// be empty), `framesDone` counted on and shown on `progress`. Fails on a
// read error, an interruption or a refusing sink. The checksummer may be
// worked on by a reading thread, which has ended by the time this returns.
Outcome passPcm(const std::vector<PcmSource>& sources, TrackChecksummer* checksummer,
                const PcmBlockSink& sink, ProgressBar& progress, uint64_t& framesDone);
