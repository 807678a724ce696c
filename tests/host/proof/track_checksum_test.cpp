// A track's Copy CRC, its CRC without null samples and its AccurateRip
// checksums, as the rip works them out while the PCM streams past.
#include "support/checksum_oracle.h"
#include "support/test_signals.h"

#include "cd_audio.h"
#include "proof/crc32.h"
#include "proof/track_checksums.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The PCM fed in blocks of the sizes given, in turn (0: all in one block).
TrackChecksums checksumsOf(const std::vector<uint8_t>& pcm, DiscEdges edges,
                           std::vector<size_t> blockSizes = {0}) {
    TrackChecksummer checksummer(pcm.size() / 4, edges);
    size_t at = 0;
    for (size_t turn = 0; at < pcm.size(); ++turn) {
        const size_t wanted = blockSizes[turn % blockSizes.size()];
        const size_t size = wanted == 0 || wanted > pcm.size() - at ? pcm.size() - at : wanted;
        checksummer.add(pcm.data() + at, size);
        at += size;
    }
    return checksummer.result();
}

constexpr DiscEdges kMiddle{false, false}, kFirst{true, false}, kLast{false, true},
    kOnly{true, true};

TEST(TrackChecksums, CopyCrcIsTheCrc32OfZipAndPng) {
    // The published check value of CRC-32 and zlib's crc32() of the others.
    EXPECT_EQ(0xCBF43926u, crc32Update(0, bytesOf("123456789").data(), 9));
    EXPECT_EQ(0u, crc32Update(0, nullptr, 0));
    const struct {
        const char* what;
        std::string pcm;
        uint32_t copyCrc;
        uint32_t withoutNullSamples;
    } cases[] = {
        {"silence: no sample is left for the second CRC", std::string(8, '\0'), 0x6522DF69, 0},
        {"null samples among others: the CRC of \"123456789\\0\"",
         std::string("12\0\0"
                     "34\0\0"
                     "5678"
                     "9\0\0\0",
                     16),
         0x2F7DED05, 0x00C49E49},
        {"a zero byte in a sample that is not 0 stays",
         std::string("12\0"
                     "1"
                     "34"
                     "56",
                     8),
         0x238FE4EB, 0x238FE4EB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackChecksums sums = checksumsOf(bytesOf(c.pcm), kMiddle);
        EXPECT_EQ(c.copyCrc, sums.copyCrc);
        EXPECT_EQ(c.withoutNullSamples, sums.copyCrcWithoutNullSamples);
    }
}

// A track of `frames` frames, all 0 but those given: (k, w(k)).
struct SetFrame {
    uint32_t k;
    uint32_t word;
};

struct AccurateRipCase {
    const char* what;
    uint32_t frames;
    DiscEdges edges;
    std::vector<SetFrame> set;
    uint32_t v1;
    uint32_t v2;
};

TEST(TrackChecksums, AccurateRipCountsFramesInsideTheDiscsEdges) {
    // Words of 1 at k = 2939, 2940 (the first k a disc's first track counts)
    // and 3060, 3061 (N - 2940 and one past: the last a disc's last track counts).
    const std::vector<SetFrame> nearLimits = {{2939, 1}, {2940, 1}, {3060, 1}, {3061, 1}};
    const AccurateRipCase cases[] = {
        {"a middle track counts all", 6000, kMiddle, nearLimits, 2939 + 2940 + 3060 + 3061,
         2939 + 2940 + 3060 + 3061},
        {"the first track from k = 2940", 6000, kFirst, nearLimits, 2940 + 3060 + 3061,
         2940 + 3060 + 3061},
        {"the last track up to N - 2940", 6000, kLast, nearLimits, 2939 + 2940 + 3060,
         2939 + 2940 + 3060},
        {"a single track has both limits", 6000, kOnly, nearLimits, 2940 + 3060, 2940 + 3060},
        {"a single track of 5880 frames counts only k = 2940",
         5880,
         kOnly,
         {{2939, 1}, {2940, 7}, {2941, 1}},
         7 * 2940,
         7 * 2940},
        {"a single track of 5879 frames counts nothing", 5879, kOnly, {{2940, 7}}, 0, 0},
        {"a first track shorter than 2940 frames counts nothing",
         2000,
         kFirst,
         {{1, 5}, {2000, 5}},
         0,
         0},
        {"a last track shorter than 2940 frames counts nothing", 2000, kLast, {{1, 5}}, 0, 0},
        {"a middle track shorter than 2940 frames counts all",
         2000,
         kMiddle,
         {{1, 5}, {2000, 5}},
         5 + 10000,
         5 + 10000},
        // 0xFFFFFFFF * 2 = 0x1'FFFFFFFE: low FFFFFFFE, high 1;
        // 0x80000000 * 3000 = 1500 * 2^32: low 0, high 1500.
        // v1 = 1 + 0xFFFFFFFE + 0; v2 = v1 + 1 + 1500, mod 2^32.
        {"products past 32 bits",
         3000,
         kMiddle,
         {{1, 1}, {2, 0xFFFFFFFF}, {3000, 0x80000000}},
         0xFFFFFFFF,
         1500},
        // 0xFFFFFFFF * 3000 = 2999 * 2^32 + (2^32 - 3000): v2 = 2^32 - 3000 + 2999.
        {"the high half added back", 3000, kMiddle, {{3000, 0xFFFFFFFF}}, 0xFFFFF448, 0xFFFFFFFF},
    };
    for (const AccurateRipCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> frames(c.frames, 0);
        for (const SetFrame& set : c.set)
            frames[set.k - 1] = set.word;
        for (const std::vector<size_t>& blocks :
             {std::vector<size_t>{0}, std::vector<size_t>{kAudioSectorBytes},
              std::vector<size_t>{3, 5}}) {
            const TrackChecksums sums = checksumsOf(pcmBytes(frames), c.edges, blocks);
            EXPECT_EQ(c.v1, sums.accurateRipV1) << "blocks of " << blocks[0] << " bytes";
            EXPECT_EQ(c.v2, sums.accurateRipV2) << "blocks of " << blocks[0] << " bytes";
            EXPECT_EQ(c.frames, sums.frames);
        }
    }
}

// Three minutes of audio (a triangle wave a channel over noise, all 16
// bits in play), with a second of digital silence and a null sample now and
// then, so that the two CRCs differ; and its CRCs worked out the plain way.
// Made once: the plain way is slow.
struct ThreeMinutes {
    std::vector<uint32_t> frames;
    std::vector<uint8_t> pcm;
    size_t silenceStart = 60 * kCdSampleRate * kBytesPerFrame; // bytes
    uint32_t copyCrc = 0;
    uint32_t withoutNullSamples = 0;

    ThreeMinutes() : frames(3 * 60 * kCdSampleRate) {
        uint32_t noise = 1;
        for (size_t i = 0; i < frames.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const uint32_t left = static_cast<uint32_t>(i * 300 % 40000) + (noise >> 20);
            const uint32_t right = static_cast<uint32_t>(i * 170 % 50000) + (noise >> 8 & 0x3FFF);
            frames[i] = (left & 0xFFFF) | right << 16;
        }
        for (size_t i = 60 * kCdSampleRate; i < 61 * kCdSampleRate; ++i)
            frames[i] = 0;
        for (size_t i = 0; i < frames.size(); i += 997)
            frames[i] &= i % 2 ? 0xFFFF0000u : 0x0000FFFFu;
        pcm = pcmBytes(frames);
        copyCrc = oracle::bitwiseCrc32(pcm);
        withoutNullSamples = oracle::bitwiseCrc32(oracle::withoutNullSamples(pcm));
    }
};

const ThreeMinutes& threeMinutes() {
    static const ThreeMinutes signal;
    return signal;
}

TEST(TrackChecksums, StreamedInAnyBlocksAgreeWithThePlainWorking) {
    const ThreeMinutes& signal = threeMinutes();
    ASSERT_NE(signal.copyCrc, signal.withoutNullSamples);
    for (const DiscEdges edges : {kMiddle, kFirst, kLast, kOnly}) {
        const oracle::AccurateRipSums expected =
            oracle::accurateRip(signal.frames, edges.firstAudioTrack, edges.lastAudioTrack);
        // Sectors as the rip reads them, and blocks that split frames and samples.
        for (const std::vector<size_t>& blocks :
             {std::vector<size_t>{kAudioSectorBytes}, std::vector<size_t>{1, 4097, 2, 65539, 3}}) {
            SCOPED_TRACE("first " + std::to_string(edges.firstAudioTrack) + ", last " +
                         std::to_string(edges.lastAudioTrack) + ", blocks from " +
                         std::to_string(blocks[0]) + " bytes");
            const TrackChecksums sums = checksumsOf(signal.pcm, edges, blocks);
            EXPECT_EQ(signal.copyCrc, sums.copyCrc);
            EXPECT_EQ(signal.withoutNullSamples, sums.copyCrcWithoutNullSamples);
            EXPECT_EQ(expected.v1, sums.accurateRipV1);
            EXPECT_EQ(expected.v2, sums.accurateRipV2);
            EXPECT_EQ(signal.frames.size(), sums.frames);
        }
    }
}

TEST(TrackChecksums, TracksCrcsCombineIntoTheWholeImagesCrc) {
    const ThreeMinutes& signal = threeMinutes();
    const std::vector<uint8_t>& pcm = signal.pcm;
    // Split at the edges, where the silence begins and inside it.
    for (size_t split : {size_t{0}, size_t{4}, signal.silenceStart, signal.silenceStart + 400,
                         pcm.size() - 4, pcm.size()}) {
        SCOPED_TRACE("split at byte " + std::to_string(split));
        const std::vector<uint8_t> first(pcm.begin(), pcm.begin() + static_cast<long>(split));
        const std::vector<uint8_t> second(pcm.begin() + static_cast<long>(split), pcm.end());
        const TrackChecksums a = checksumsOf(first, kMiddle);
        const TrackChecksums b = checksumsOf(second, kMiddle);
        EXPECT_EQ(signal.copyCrc, crc32Combine(a.copyCrc, b.copyCrc, second.size()));
        EXPECT_EQ(signal.withoutNullSamples,
                  crc32Combine(a.copyCrcWithoutNullSamples, b.copyCrcWithoutNullSamples,
                               b.bytesWithoutNullSamples));
    }
}

} // namespace
