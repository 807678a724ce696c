/*
 * Builds the shifted track from three parts: silence before the disc, audio read from it, and
 * silence after it. discRange turns the middle part into sources for a PcmReader, cutting the
 * plan's segments where the range begins and ends. The parts go to one checksummer in disc order
 * and add up to the track's own length.
 */
#include "files/shifted_track.h"

#include "cd_audio.h"

#include <algorithm>

namespace {

// The runs of the sheet's files that hold the plan's audio frames
// first ... first + count - 1, counted over its tracks end to end.
std::vector<PcmSource> discRange(const CueInput& input, uint64_t first, uint64_t count) {
    std::vector<PcmSource> sources;
    uint64_t at = 0; // the frame each segment starts at
    for (const PlannedTrack& planned : input.plan.tracks)
        for (const AudioSegment& segment : planned.segments) {
            // The overlap of the range with this segment. For a segment of 50 frames at 100 and a
            // range of 100 frames from 120, it is 120 to 150: 30 frames, starting 20 into the
            // segment.
            const uint64_t from = std::max(first, at);
            const uint64_t to = std::min(first + count, at + segment.frameCount);
            if (from < to) {
                PcmSource source = input.files[segment.fileIndex];
                source.dataOffset += segment.firstByte + (from - at) * kBytesPerFrame;
                // dataOffset now carries the whole position, and PcmReader would add firstFrame to
                // it.
                source.firstFrame = 0;
                source.frameCount = to - from;
                sources.push_back(source);
            }
            at += segment.frameCount;
        }
    return sources;
}

void addSilence(TrackChecksummer& checksummer, uint64_t frames) {
    static const uint8_t kSilence[kBytesPerFrame * kFramesPerSector] = {};
    while (frames > 0) {
        const uint64_t run = std::min<uint64_t>(frames, kFramesPerSector);
        checksummer.add(kSilence, static_cast<size_t>(run) * kBytesPerFrame);
        frames -= run;
    }
}

} // namespace

Outcome checksumShiftedTrack(const CueInput& input, size_t index, int offset,
                             TrackChecksums& sums) {
    const std::vector<PlannedTrack>& tracks = input.plan.tracks;
    if (index >= tracks.size())
        return Outcome::failure("no such track");
    uint64_t discFrames = 0, start = 0;
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (t == index)
            start = discFrames;
        discFrames += tracks[t].frameCount;
    }
    const uint64_t frames = tracks[index].frameCount;
    // [begin, end) on the disc, which may reach past either end of it.
    const int64_t begin = static_cast<int64_t>(start) + offset;
    const int64_t end = begin + static_cast<int64_t>(frames);
    // Capped at the track's length, for an offset that puts the whole track before the disc.
    const uint64_t before = begin < 0 ? std::min(frames, static_cast<uint64_t>(-begin)) : 0;
    const uint64_t readFrom = begin < 0 ? 0 : static_cast<uint64_t>(begin);
    const uint64_t readTo =
        std::min<uint64_t>(discFrames, end < 0 ? 0 : static_cast<uint64_t>(end));
    // With 1000 frames on the disc, a track of 100 at 900 and offset 30, the range is 930 to 1030:
    // 70 frames are read and 30 of silence follow. A range wholly off the disc reads 0.
    const uint64_t read = readTo > readFrom ? readTo - readFrom : 0;

    // The edges go by the track's place in the plan, not by where its shifted frames lie.
    TrackChecksummer checksummer(frames, DiscEdges{index == 0, index + 1 == tracks.size()});
    addSilence(checksummer, before);
    PcmReader reader(discRange(input, readFrom, read));
    std::vector<uint32_t> block(kFramesPerSector * 64);
    uint64_t got = 0;
    for (;;) {
        size_t count = 0;
        const Outcome readOne = reader.read(block.data(), block.size(), count);
        if (!readOne.ok)
            return readOne;
        if (count == 0)
            break;
        checksummer.add(reinterpret_cast<const uint8_t*>(block.data()), count * kBytesPerFrame);
        got += count;
    }
    // The reader can finish without an error yet short, if the segments hold fewer frames than
    // their tracks' frameCount says.
    if (got != read)
        return Outcome::failure("the audio ended early");
    // Cannot go below zero: `before` and `read` are separate pieces of the same `frames`.
    addSilence(checksummer, frames - before - read);
    sums = checksummer.result();
    return Outcome::success();
}
