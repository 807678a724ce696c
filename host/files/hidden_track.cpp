/*
 * Streams the plan's hidden segments as if they were a track, stopping at the first frame that is
 * not zero.
 */
#include "files/hidden_track.h"

#include "cd_audio.h"

#include <algorithm>

Outcome hiddenTrackHasSound(const CueInput& input, bool& sound) {
    sound = false;
    PlannedTrack hidden;
    hidden.segments = input.plan.hiddenTrack;
    PcmReader reader(trackSources(input, hidden));
    std::vector<uint32_t> block(kFramesPerSector * 64);
    for (;;) {
        size_t count = 0;
        const Outcome read = reader.read(block.data(), block.size(), count);
        if (!read.ok)
            return read;
        if (count == 0)
            return Outcome::success();
        // Only the first `count` frames belong to this read. One nonzero sample in either channel
        // makes the 32-bit frame nonzero.
        if (std::any_of(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count),
                        [](uint32_t frame) { return frame != 0; })) {
            sound = true;
            return Outcome::success();
        }
    }
}
