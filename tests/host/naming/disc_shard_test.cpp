// --shard K/N: what it takes, and the share each disc's path falls into.
#include "naming/disc_shard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Checks that K/N text parses strictly into an index and a count, then that the hash of a disc's
// path puts it in exactly one of N shares. The second test pins the hash to fixed values before it
// splits 700 made-up paths, because separate runs can only divide a library without overlap if
// they hash alike.
TEST(DiscShard, TakesKOfNAndNothingElse) {
    const struct {
        const char* text;
        uint32_t index, count;
    } good[] = {{"1/1", 1, 1}, {"1/3", 1, 3}, {"3/3", 3, 3}, {"10/200", 10, 200}};
    for (const auto& c : good) {
        DiscShard shard;
        ASSERT_TRUE(parseDiscShard(c.text, shard).ok) << c.text;
        EXPECT_EQ(c.index, shard.index) << c.text;
        EXPECT_EQ(c.count, shard.count) << c.text;
    }
    // K runs from 1 to N, so 0/3 and 4/3 fail on either side. Signs, blanks, a third part and an
    // overlarge count are refused, not skipped or clamped.
    for (const char* bad : {"0/3", "4/3", "x", "", "1/0", "0/0", "/3", "1/", "1/3/5", "-1/3",
                            "+1/3", " 1/3", "1 /3", "1/3 ", "1.0/3", "1/9999999", "1\\3"}) {
        DiscShard shard;
        EXPECT_FALSE(parseDiscShard(bad, shard).ok) << bad;
    }
}

// The same bytes on every machine: known FNV-1a values, either slash alike,
// case kept; N shares take every path once.
TEST(DiscShard, AStableHashSplitsTheLibraryOnce) {
    EXPECT_EQ(0xcbf29ce484222325ull, stablePathHash(""));
    EXPECT_EQ(0xaf63dc4c8601ec8cull, stablePathHash("a"));
    EXPECT_EQ(0x85944171f73967e8ull, stablePathHash("foobar"));
    EXPECT_EQ(stablePathHash("Rock/Band/a.cue"), stablePathHash("Rock\\Band\\a.cue"));
    EXPECT_NE(stablePathHash("Rock/Band/a.cue"), stablePathHash("rock/band/a.cue"));

    constexpr uint32_t kShares = 7;
    std::multiset<uint32_t> taken[kShares];
    for (uint32_t disc = 0; disc < 700; ++disc) {
        // The album number keeps all paths distinct while artists repeat: disc 14 gives "Artist
        // 1/Album 14/disc.cue".
        const std::string path =
            "Artist " + std::to_string(disc % 13) + "/Album " + std::to_string(disc) + "/disc.cue";
        size_t shares = 0;
        for (uint32_t k = 1; k <= kShares; ++k)
            if (isInShard(DiscShard{k, kShares}, path)) {
                ++shares;
                taken[k - 1].insert(disc);
            }
        EXPECT_EQ(1u, shares) << path;
        EXPECT_TRUE(isInShard(DiscShard{}, path)) << "1/1 takes every disc";
    }
    // An even split is 700 / 7 = 100 discs a share; the floor of 50 allows for a hash's unevenness
    // but catches a lopsided one.
    for (const auto& share : taken)
        EXPECT_GT(share.size(), 50u) << "each share takes its part";
}
