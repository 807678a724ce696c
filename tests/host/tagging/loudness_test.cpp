// ReplayGain's measurement on tones of known loudness: a track's, an album's
// gated from its tracks' blocks (as a worker's parent does it) against the
// meter fed the whole album, the line a worker hands on, the gain's text.
#include "tagging/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 997 Hz sine in both channels at `amplitude` of full scale, as CD frames.
std::vector<uint32_t> sine(double amplitude, double seconds) {
    std::vector<uint32_t> frames(static_cast<size_t>(seconds * 44100));
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto sample = static_cast<int16_t>(std::lround(
            32767 * amplitude * std::sin(2 * kPi * 997 * static_cast<double>(i) / 44100)));
        const auto bits = static_cast<uint16_t>(sample);
        frames[i] = bits | uint32_t{bits} << 16;
    }
    return frames;
}

TrackLoudness measured(const std::vector<std::vector<uint32_t>>& parts) {
    LoudnessMeter meter;
    EXPECT_TRUE(meter.usable());
    for (const std::vector<uint32_t>& part : parts)
        for (size_t at = 0; at < part.size(); at += 588) // a sector at a time, as ripped
            meter.add(part.data() + at, std::min<size_t>(588, part.size() - at));
    return meter.result();
}

// A 1 kHz sine at -23 dBFS in both channels is -23 LUFS (EBU Tech 3341,
// case 1): one at -20 dBFS (0.1) is -20 LUFS, 2 dB louder than ReplayGain's
// reference.
TEST(Loudness, MeasuresATrackAndItsPeak) {
    const TrackLoudness track = measured({sine(0.1, 10)});
    EXPECT_NEAR(-20.0, track.lufs, 0.05);
    EXPECT_NEAR(0.1, track.peak, 0.001);
    EXPECT_EQ("+2.00 dB", gainText(-20.0).value_or("none"));
    EXPECT_EQ("-4.25 dB", gainText(-13.75).value_or("none"));
    EXPECT_EQ("0.500000", peakText(0.5));
    EXPECT_FALSE(gainText(-std::numeric_limits<double>::infinity()));
}

// Tracks of -20 and -30 LUFS and a near-silent one: gated as one programme,
// their blocks give what the meter gives for the album played through.
TEST(Loudness, GatesAnAlbumFromItsTracksBlocks) {
    const std::vector<std::vector<uint32_t>> tracks = {sine(0.1, 12), sine(0.0316, 20),
                                                       sine(0.0002, 8)};
    std::vector<TrackLoudness> each;
    for (const std::vector<uint32_t>& track : tracks)
        each.push_back(measured({track}));
    const std::vector<const TrackLoudness*> album = {&each[0], &each[1], &each[2]};
    EXPECT_NEAR(measured(tracks).lufs, albumLufs(album), 0.02);
    EXPECT_NEAR(each[0].lufs, albumLufs({&each[0]}), 0.02);
    EXPECT_FALSE(std::isfinite(albumLufs({})));
}

TEST(Loudness, TravelsAsALineWhole) {
    const TrackLoudness track = measured({sine(0.05, 3)});
    TrackLoudness read;
    ASSERT_TRUE(readLoudnessLine(loudnessLine(track), read));
    EXPECT_DOUBLE_EQ(track.lufs, read.lufs);
    EXPECT_DOUBLE_EQ(track.peak, read.peak);
    EXPECT_EQ(track.blocks, read.blocks);
    const TrackLoudness silence = measured({std::vector<uint32_t>(44100, 0)});
    ASSERT_TRUE(readLoudnessLine(loudnessLine(silence), read));
    EXPECT_FALSE(std::isfinite(read.lufs));
    EXPECT_FALSE(readLoudnessLine("-20.5", read));
    EXPECT_FALSE(readLoudnessLine("-20.5 0.5 12x3", read));
}

} // namespace
