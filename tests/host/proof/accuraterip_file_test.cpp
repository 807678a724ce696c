// The AccurateRip database's file of a disc, crafted here byte by byte: its
// path from the disc's IDs, its records read, and a rip's tracks matched
// against every pressing.
#include "proof/accuraterip_file.h"
#include "proof/accuraterip_match.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The disc of three tracks at 32, 9000 and 22500, its lead-out at 30000
// (the IDs worked out in disc_id_test.cpp).
const AccurateRipDiscId kDisc = {0x0000F05C, 0x000322DC, 0x0C019003, 3};

void appendWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct Entry {
    uint8_t confidence;
    uint32_t checksum;
};

std::vector<uint8_t> record(const AccurateRipDiscId& disc, const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(entries.size())};
    appendWord(bytes, disc.id1);
    appendWord(bytes, disc.id2);
    appendWord(bytes, disc.freedbId);
    for (const Entry& entry : entries) {
        bytes.push_back(entry.confidence);
        appendWord(bytes, entry.checksum);
        appendWord(bytes, 0xF1F2F3F4); // the offset finder, not used
    }
    return bytes;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TrackChecksums track(uint32_t v1, uint32_t v2) {
    TrackChecksums sums;
    sums.accurateRipV1 = v1;
    sums.accurateRipV2 = v2;
    return sums;
}

const std::vector<TrackChecksums> kRip = {
    track(0x11111111, 0x21111111), track(0x12222222, 0x22222222), track(0x13333333, 0x23333333)};
// Two pressings: track 1 by v2 in the first (7) and by v1 in the second
// (12); track 2 by v2 in the second only; track 3 in neither.
const std::vector<uint8_t> kTwoPressings =
    record(kDisc, {{7, 0x21111111}, {5, 0xDEAD0002}, {4, 0xDEAD0003}}) +
    record(kDisc, {{12, 0x11111111}, {9, 0x22222222}, {2, 0xBEEF0003}});

TEST(AccurateRipFile, ItsPathComesFromTheDiscsIds) {
    // id1 0000f05c: lowest hex digit c, then 5, then 0.
    EXPECT_EQ("c/5/0/dBAR-003-0000f05c-000322dc-0c019003.bin", accurateRipFilePath(kDisc));
    EXPECT_EQ("e/b/3/dBAR-012-abcdf3be-00000001-ff00000c.bin",
              accurateRipFilePath({0xABCDF3BE, 1, 0xFF00000C, 12}));
}

TEST(AccurateRipFile, EachTrackTakesItsBestMatchInAnyPressing) {
    std::vector<AccurateRipPressing> pressings;
    const Outcome read =
        readAccurateRipFile(kTwoPressings.data(), kTwoPressings.size(), kDisc, pressings);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(2u, pressings.size());
    EXPECT_EQ(9, pressings[1].tracks[1].confidence);
    EXPECT_EQ(0xF1F2F3F4u, pressings[1].tracks[1].offsetFinder);

    const std::vector<AccurateRipMatch> matches = matchAccurateRip(pressings, kRip);
    ASSERT_EQ(3u, matches.size());
    EXPECT_EQ("accurately ripped (confidence 12, v1)", accurateRipVerdictText(matches[0], kRip[0]));
    EXPECT_EQ("accurately ripped (confidence 9, v2)", accurateRipVerdictText(matches[1], kRip[1]));
    EXPECT_FALSE(matches[2].accurate);
    EXPECT_EQ("not accurate: v1 13333333, v2 23333333; the database has dead0003 (confidence 4), "
              "beef0003 (confidence 2)",
              accurateRipVerdictText(matches[2], kRip[2]));
}

TEST(AccurateRipFile, AtEqualConfidenceTheV2MatchIsReported) {
    const std::vector<uint8_t> bytes = record(kDisc, {{6, 0x11111111}, {1, 0}, {1, 0}}) +
                                       record(kDisc, {{6, 0x21111111}, {1, 0}, {1, 0}});
    std::vector<AccurateRipPressing> pressings;
    ASSERT_TRUE(readAccurateRipFile(bytes.data(), bytes.size(), kDisc, pressings).ok);
    EXPECT_EQ(2, matchAccurateRip(pressings, kRip)[0].version);
}

// An entry of confidence 0 has no rip behind it: its checksum matches
// nothing, and another pressing's entry still can.
TEST(AccurateRipFile, AnEntryOfConfidenceZeroVouchesForNothing) {
    const std::vector<uint8_t> bytes = record(kDisc, {{0, 0x21111111}, {0, 0x22222222}, {1, 0}}) +
                                       record(kDisc, {{0, 0}, {5, 0x12222222}, {1, 0}});
    std::vector<AccurateRipPressing> pressings;
    ASSERT_TRUE(readAccurateRipFile(bytes.data(), bytes.size(), kDisc, pressings).ok);
    const std::vector<AccurateRipMatch> matches = matchAccurateRip(pressings, kRip);
    EXPECT_FALSE(matches[0].accurate) << accurateRipVerdictText(matches[0], kRip[0]);
    EXPECT_EQ("accurately ripped (confidence 5, v1)", accurateRipVerdictText(matches[1], kRip[1]));
}

TEST(AccurateRipFile, AFileCutShortOrOfAnotherDiscIsRefused) {
    AccurateRipDiscId otherId2 = kDisc;
    otherId2.id2 += 1;
    AccurateRipDiscId fourTracks = kDisc;
    fourTracks.audioTracks = 4;
    const std::vector<uint8_t> first(kTwoPressings.begin(), kTwoPressings.begin() + 40);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "the AccurateRip file is empty"},
        {"cut in the first record's head", std::vector<uint8_t>(first.begin(), first.begin() + 12),
         "the AccurateRip file is cut short in record 1"},
        {"cut in the second record's head",
         std::vector<uint8_t>(kTwoPressings.begin(), kTwoPressings.begin() + 45),
         "the AccurateRip file is cut short in record 2"},
        {"cut in the second record's last track",
         std::vector<uint8_t>(kTwoPressings.begin(), kTwoPressings.end() - 1),
         "the AccurateRip file is cut short in record 2"},
        {"a record of other IDs", first + record(otherId2, {{1, 1}, {1, 2}, {1, 3}}),
         "the AccurateRip file is of another disc: record 2 is of 3 tracks, "
         "0000f05c-000322dd-0c019003, not 3 tracks, 0000f05c-000322dc-0c019003"},
        {"a record of four tracks", record(fourTracks, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}),
         "the AccurateRip file is of another disc: record 1 is of 4 tracks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<AccurateRipPressing> pressings;
        const Outcome read = readAccurateRipFile(c.bytes.data(), c.bytes.size(), kDisc, pressings);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(0u, read.error.find(c.error)) << read.error;
    }
    // A file that ends where a record ends is one of fewer pressings.
    std::vector<AccurateRipPressing> pressings;
    EXPECT_TRUE(readAccurateRipFile(first.data(), first.size(), kDisc, pressings).ok);
    EXPECT_EQ(1u, pressings.size());
}

} // namespace
