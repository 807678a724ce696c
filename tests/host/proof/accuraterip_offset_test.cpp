// AccurateRip at other read offsets: a track's v1 at every offset within
// 2939 frames from the windows kept in its one pass, against the disc
// shifted the plain way (checksum_oracle) and against small cases worked by
// hand; and a disc's tracks matched against the pressings at the offsets
// that fit them.
#include "support/checksum_oracle.h"
#include "support/test_signals.h"

#include "proof/accuraterip_match.h"
#include "proof/accuraterip_offsets.h"
#include "proof/track_checksums.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Disc = std::vector<std::vector<uint32_t>>;

// Each track through a checksummer that keeps its windows, in blocks of
// odd sizes that split frames.
std::vector<TrackChecksums> checksumsOf(const Disc& disc) {
    std::vector<TrackChecksums> sums;
    for (size_t t = 0; t < disc.size(); ++t) {
        const std::vector<uint8_t> pcm = pcmBytes(disc[t]);
        TrackChecksummer checksummer(disc[t].size(), DiscEdges{t == 0, t + 1 == disc.size()}, true);
        const size_t blocks[] = {4097, 3, 65539, 10};
        for (size_t at = 0, turn = 0; at < pcm.size(); ++turn) {
            const size_t size = std::min(blocks[turn % 4], pcm.size() - at);
            checksummer.add(pcm.data() + at, size);
            at += size;
        }
        sums.push_back(checksummer.result());
    }
    return sums;
}

std::vector<const TrackChecksums*> pointers(const std::vector<TrackChecksums>& sums) {
    std::vector<const TrackChecksums*> disc;
    for (const TrackChecksums& track : sums)
        disc.push_back(&track);
    return disc;
}

std::vector<uint32_t> noise(size_t frames, uint32_t seed) {
    std::vector<uint32_t> words(frames);
    for (uint32_t& word : words) {
        seed = seed * 1664525u + 1013904223u;
        word = seed;
    }
    return words;
}

std::optional<uint32_t> v1At(const ShiftedV1& shifted, int offset) {
    return shifted[static_cast<size_t>(offset + kMostAccurateRipOffset)];
}

// Tracks longer and shorter than the windows: the 2000-frame track lies
// wholly inside its neighbours' reach, and the first and last tracks' shifts
// reach across the disc's edges into silence.
const Disc& noisyDisc() {
    static const Disc disc = {noise(9000, 1), noise(2000, 2), noise(13000, 3), noise(7000, 4)};
    return disc;
}

TEST(AccurateRipOffsets, EveryOffsetAgreesWithTheDiscShiftedThePlainWay) {
    const Disc& disc = noisyDisc();
    const std::vector<TrackChecksums> sums = checksumsOf(disc);
    std::vector<int> offsets = {-2939, -2938, -2000, -1, 1, 2, 1999, 2000, 2001, 2938, 2939};
    for (int offset = -2939; offset <= 2939; offset += 137)
        offsets.push_back(offset);
    for (size_t t = 0; t < disc.size(); ++t) {
        const ShiftedV1 shifted = shiftedAccurateRipV1(pointers(sums), t);
        EXPECT_EQ(sums[t].accurateRipV1, v1At(shifted, 0));
        for (const int offset : offsets)
            ASSERT_EQ(oracle::accurateRipShifted(disc, t, offset).v1, v1At(shifted, offset))
                << "track " << t + 1 << " at offset " << offset;
    }
}

TEST(AccurateRipOffsets, SmallCasesWorkedByHand) {
    // A middle track 1 2 3 between a first track ending in 7 and a last
    // track starting with 5 (both long enough to count nothing near it).
    std::vector<uint32_t> first(6000, 0), last(6000, 0);
    first.back() = 7;
    last.front() = 5;
    const Disc disc = {first, {1, 2, 3}, last};
    const std::vector<TrackChecksums> sums = checksumsOf(disc);
    const ShiftedV1 shifted = shiftedAccurateRipV1(pointers(sums), 1);
    const std::map<int, uint32_t> byHand = {
        {0, 1 * 1 + 2 * 2 + 3 * 3},  // 14
        {1, 1 * 2 + 2 * 3 + 3 * 5},  // 23: 5 shifted in
        {2, 1 * 3 + 2 * 5 + 3 * 0},  // 13
        {-1, 1 * 7 + 2 * 1 + 3 * 2}, // 15: 7 shifted in
        {-2, 1 * 0 + 2 * 7 + 3 * 1}, // 17
        {4, 0},                      // silence of the last track
    };
    for (const auto& [offset, v1] : byHand)
        EXPECT_EQ(v1, v1At(shifted, offset)) << "offset " << offset;
    // The first track counts from k = 2940: its word 7 at k = 6000 comes to
    // k = 5999 one frame later, and 5 (k = 6001) comes in at k = 6000 with
    // 1 2 3 before it at 5997 ... 5999.
    const ShiftedV1 firstShifted = shiftedAccurateRipV1(pointers(sums), 0);
    EXPECT_EQ(7u * 6000, v1At(firstShifted, 0));
    EXPECT_EQ(7u * 5999 + 1u * 6000, v1At(firstShifted, 1));
    EXPECT_EQ(7u * 5996 + 1 * 5997 + 2 * 5998 + 3 * 5999 + 5 * 6000, v1At(firstShifted, 4));
}

TEST(AccurateRipOffsets, AnOffsetThatNeedsATrackNotReadIsNotKnown) {
    const Disc& disc = noisyDisc();
    std::vector<TrackChecksums> sums = checksumsOf(disc);
    std::vector<const TrackChecksums*> read = pointers(sums);
    read[2] = nullptr;
    // Track 2 (2000 frames) reaches into track 3, not read, at any later
    // offset; earlier ones take words of its own and of track 1 alone.
    const ShiftedV1 shifted = shiftedAccurateRipV1(read, 1);
    EXPECT_EQ(sums[1].accurateRipV1, v1At(shifted, 0));
    EXPECT_FALSE(v1At(shifted, 1));
    EXPECT_FALSE(v1At(shifted, 2939));
    EXPECT_EQ(oracle::accurateRipShifted(disc, 1, -1).v1, v1At(shifted, -1));
    EXPECT_EQ(oracle::accurateRipShifted(disc, 1, -2939).v1, v1At(shifted, -2939));
    // Read without windows: nothing but offset 0.
    TrackChecksummer plain(disc[0].size(), DiscEdges{true, false});
    plain.add(pcmBytes(disc[0]).data(), disc[0].size() * 4);
    sums[0] = plain.result();
    const ShiftedV1 noWindows = shiftedAccurateRipV1(pointers(sums), 0);
    EXPECT_TRUE(v1At(noWindows, 0));
    EXPECT_FALSE(v1At(noWindows, 5));
}

// A pressing's record: one entry a track.
AccurateRipPressing pressing(const std::vector<std::pair<uint8_t, uint32_t>>& entries) {
    AccurateRipPressing made;
    for (const auto& [confidence, checksum] : entries)
        made.tracks.push_back(AccurateRipEntry{confidence, checksum, 0});
    return made;
}

// v2 at an offset, as a second read gives it: the plain way here.
ShiftedV2 plainV2(const Disc& disc) {
    return [&disc](size_t index, int offset) -> std::optional<uint32_t> {
        return oracle::accurateRipShifted(disc, index, offset).v2;
    };
}

TEST(AccurateRipDiscMatch, TracksFoundAtTheOffsetsThatFitThem) {
    const Disc& disc = noisyDisc();
    const std::vector<TrackChecksums> sums = checksumsOf(disc);
    const auto at = [&](size_t t, int offset) {
        return oracle::accurateRipShifted(disc, t, offset);
    };
    const AccurateRipPressing other =
        pressing({{9, 0x1111}, {9, 0x2222}, {9, 0x3333}, {9, 0x4444}});
    struct Case {
        const char* what;
        std::vector<AccurateRipPressing> answer;
        std::vector<int> offsets;          // each track's, 0 for one that matches nowhere
        std::vector<std::string> versions; // at an offset
        std::vector<AccurateRipOffsetMatch> found;
        size_t accurate;
    } cases[] = {
        {"every track +N, pressing 2 only; v2 in a record of its own",
         {other,
          pressing(
              {{7, at(0, 588).v1}, {8, at(1, 588).v1}, {9, at(2, 588).v1}, {7, at(3, 588).v1}}),
          pressing({{3, at(0, 588).v2}, {3, at(1, 588).v2}, {3, 0}, {3, at(3, 588).v2}})},
         {588, 588, 588, 588},
         {"v1+v2", "v1+v2", "v1", "v1+v2"},
         {{588, 2, 7, 4}},
         4},
        {"the most tracks win, then the smallest shift; the rest at another offset",
         {pressing({{2, at(0, -2939).v1}, {2, at(1, -2939).v1}, {2, at(2, -2939).v1}, {2, 0}}),
          pressing({{5, at(0, 30).v1}, {4, at(1, 30).v1}, {5, at(2, -30).v1}, {6, 0}}),
          pressing({{5, at(0, -30).v1}, {5, at(1, -30).v1}, {5, 0x77}, {6, at(3, -1).v1}})},
         {-2939, -2939, -2939, -1},
         {"v1", "v1", "v1", "v1"},
         {{-2939, 1, 2, 3}, {-1, 3, 6, 1}},
         4},
        {"a tie of counts goes to the smaller shift, +N before -N",
         {pressing({{5, at(0, -40).v1}, {5, at(1, -40).v1}, {5, 0}, {5, 0}}),
          pressing({{4, at(0, 40).v1}, {4, at(1, 40).v1}, {4, at(2, 2939).v1}, {4, at(3, 1).v1}})},
         {40, 40, 2939, 1},
         {"v1", "v1", "v1", "v1"},
         {{40, 2, 4, 2}, {1, 2, 4, 1}, {2939, 2, 4, 1}},
         4},
        {"offset 0 first, the rest matching nowhere",
         {pressing({{12, sums[0].accurateRipV1}, {1, 0}, {1, 0}, {1, 0}}),
          pressing({{3, at(0, 5).v1}, {0, 0}, {0, 0}, {0, 0}})},
         {0, 0, 0, 0},
         {},
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AccurateRipDiscMatch match =
            matchAccurateRipDisc(c.answer, pointers(sums), plainV2(disc));
        ASSERT_EQ(disc.size(), match.tracks.size());
        size_t atOffset = 0, accurate = 0;
        for (size_t t = 0; t < disc.size(); ++t) {
            const AccurateRipMatch& track = match.tracks[t];
            accurate += track.accurate ? 1 : 0;
            EXPECT_EQ(c.offsets[t], track.offset) << "track " << t + 1;
            if (c.offsets[t] != 0) {
                EXPECT_TRUE(track.accurate) << "track " << t + 1;
                EXPECT_EQ(c.versions[atOffset++], track.versions) << "track " << t + 1;
            }
        }
        EXPECT_EQ(c.accurate, accurate);
        ASSERT_EQ(c.found.size(), match.offsets.size());
        for (size_t i = 0; i < c.found.size(); ++i) {
            EXPECT_EQ(c.found[i].offset, match.offsets[i].offset) << i;
            EXPECT_EQ(c.found[i].pressing, match.offsets[i].pressing) << i;
            EXPECT_EQ(c.found[i].confidence, match.offsets[i].confidence) << i;
            EXPECT_EQ(c.found[i].tracks, match.offsets[i].tracks) << i;
        }
    }
}

TEST(AccurateRipDiscMatch, AnAllZeroAnswerNeverMatchesASilentDisc) {
    const Disc silent = {std::vector<uint32_t>(6000), std::vector<uint32_t>(3000),
                         std::vector<uint32_t>(6000)};
    const std::vector<TrackChecksums> sums = checksumsOf(silent);
    ASSERT_EQ(0u, sums[1].accurateRipV1);
    const std::vector<AccurateRipPressing> answer = {pressing({{4, 0}, {4, 0}, {4, 0}})};
    const AccurateRipDiscMatch match =
        matchAccurateRipDisc(answer, pointers(sums), plainV2(silent));
    for (const AccurateRipMatch& track : match.tracks)
        EXPECT_FALSE(track.accurate);
    EXPECT_TRUE(match.offsets.empty());
}

TEST(AccurateRipDiscMatch, SaidPerTrackAndPerDisc) {
    AccurateRipMatch match;
    match.accurate = true;
    match.offset = 6;
    match.pressing = 2;
    match.confidence = 7;
    match.versions = "v1+v2";
    EXPECT_EQ("accurately ripped with offset +6 (pressing 2, confidence 7, v1+v2)",
              accurateRipVerdictText(match, TrackChecksums{}));
    EXPECT_EQ("accurately ripped with offset -30: 11 of 12 tracks (pressing 2, confidence 7)",
              accurateRipOffsetText({-30, 2, 7, 11}, 12));
}

} // namespace
