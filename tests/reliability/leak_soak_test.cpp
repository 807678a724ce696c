// Leaks and soaks: the process's handles, committed private memory and TLS
// slots stay flat from the first hundred rounds to the last, and a long
// stream through the real encoder library comes out the same whatever the
// block sizes.
//
//   VANTREL_SOAK_PAIRS=n          MVR_InitPlugInDLL/MVR_ClosePlugInDLL pairs (default 1000)
//   VANTREL_SOAK_STREAMS=n        streams opened and closed (default 10000)
//   VANTREL_SOAK_AUDIO_SECONDS=n  audio through the real encoder (default 120; 3600 for the hour)
#include "reliability/reliability_options.h"
#include "cd_audio.h"

#include "support/message_box_catcher.h"
#include "support/plugin_under_test.h"
#include "support/process_figures.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Heap growth that is no leak (the allocator's bookkeeping, Wine's own
// caches); one leaked buffer per stream would pass it within a few hundred streams.
constexpr uint64_t kPrivateBytesSlack = 256 * 1024;
constexpr uint32_t kPrivateRegionsSlack = 4;

// The first message box keeps a few handles and some memory for good: show
// one before the baseline.
void showOneMessageBox(const PlugInExports& api) {
    MessageBoxCatcher catcher;
    StreamHandle nullSlot = nullptr;
    const uint32_t frame = 0;
    api.writeBuffer(&nullSlot, 1, &frame);
}

void expectFlat(const ProcessFigures& first, const ProcessFigures& last, const char* what) {
    std::printf("%s: after the first hundred %s; at the end %s\n", what, describe(first).c_str(),
                describe(last).c_str());
    EXPECT_EQ(first.openHandles, last.openHandles) << what << ": open handles grew";
    EXPECT_EQ(first.firstFreeTlsIndex, last.firstFreeTlsIndex) << what << ": TLS slots leaked";
    EXPECT_LE(last.privateBytes, first.privateBytes + kPrivateBytesSlack)
        << what << ": committed private memory grew";
    EXPECT_LE(last.privateRegions, first.privateRegions + kPrivateRegionsSlack)
        << what << ": committed private regions grew";
}

bool realEncoderBuilt() {
    return fileExists(realEncoderLibraryPath());
}

// Each pair loads and releases BLADEENC.DLL: the double, and the real library.
class InitClosePairs : public ::testing::TestWithParam<const char*> {};

TEST_P(InitClosePairs, LeaveNothingBehind) {
    const std::string variant = GetParam();
    if (variant.empty() && !realEncoderBuilt())
        GTEST_SKIP() << "no BLADEENC.DLL in build\\bin yet";
    const uint64_t pairs = optionFromEnvironment("VANTREL_SOAK_PAIRS", 1000);
    PlugInUnderTest plugIn(variant);
    ASSERT_TRUE(plugIn.loaded()) << plugIn.error();
    showOneMessageBox(plugIn.api());

    ProcessFigures afterHundred;
    for (uint64_t pair = 1; pair <= pairs; ++pair) {
        ASSERT_EQ(1, plugIn.api().initPlugInDll()) << "pair " << pair;
        ASSERT_NE(0, plugIn.api().closePlugInDll()) << "pair " << pair;
        ASSERT_FALSE(PlugInUnderTest::encoderLibraryLoaded()) << "pair " << pair;
        if (pair == 100)
            afterHundred = measureProcessFigures();
    }
    expectFlat(afterHundred, measureProcessFigures(),
               variant.empty() ? "init/close pairs, real library" : "init/close pairs, double");
}

INSTANTIATE_TEST_SUITE_P(EncoderLibrary, InitClosePairs, ::testing::Values("complete", ""),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(*param.param ? "Double" : "RealLibrary");
                         });

// One round of the stream soak: a few streams open at once, fed and closed,
// some of them down a failure path (set-up refused, a full disk).
class StreamSoak {
  public:
    StreamSoak(const PlugInExports& api, const ScratchFolder& folder, HKEY settings)
        : api_(api), folder_(folder), settings_(settings) {
        for (size_t i = 0; i < frames_.size(); ++i)
            frames_[i] = static_cast<uint32_t>(i * 2654435761u);
    }

    // Returns how many streams it opened.
    uint32_t round(uint32_t number, FakeEncoderControl& fake) {
        TrackTagInfo track{};
        track.recordSize = kTrackTagInfoSize;
        std::strcpy(track.title, "Soak");
        std::strcpy(track.genre, "Rock");
        StreamHandle slots[kStreamsAtOnce] = {};
        const std::string paths[kStreamsAtOnce] = {folder_.file("a.mp3"), folder_.file("b.mp3"),
                                                   folder_.file("c.mp3"), "Z:\\dev\\full"};
        for (uint32_t i = 0; i < kStreamsAtOnce; ++i) {
            const int32_t format = static_cast<int32_t>((number + i) % 28);
            EXPECT_EQ(0, api_.initStream(paths[i].c_str(), 0, format, settings_, &track, &slots[i]))
                << "stream " << i << " of round " << number;
        }
        // Now and then an encoder failure with its message box; the chunk
        // stays pending and is encoded by a later call.
        if (number % kRoundsPerEncoderFailure == 0)
            fake.pushResult(kFakeEncodeChunk, 3);
        MessageBoxCatcher catcher;
        for (int block = 0; block < 3; ++block)
            for (uint32_t i = 0; i < kStreamsAtOnce; ++i)
                api_.writeBuffer(&slots[i], kFramesPerSector + block * 300, frames_.data());
        EXPECT_EQ(number % kRoundsPerEncoderFailure == 0 ? 1u : 0u, catcher.boxes().size())
            << "round " << number;
        for (uint32_t i = 0; i < kStreamsAtOnce; ++i)
            EXPECT_EQ(i == 3 ? 4 : 0, api_.closeStream(&slots[i]))
                << "stream " << i << " of round " << number;

        // Set-ups that fail after beInitStream succeeded: every acquisition
        // made so far must be given back.
        StreamHandle refused = nullptr;
        const std::string missing = folder_.file("none\\x.mp3");
        EXPECT_EQ(3, api_.initStream(missing.c_str(), 0, 16, settings_, &track, &refused));
        fake.setExactInitOutputs(2304, 0xFFFFFFFFu);
        EXPECT_EQ(1, api_.initStream(paths[0].c_str(), 0, 16, settings_, &track, &refused));
        fake.setInitOutputs(0, 0);
        return kStreamsAtOnce;
    }

  private:
    static constexpr uint32_t kStreamsAtOnce = 4;
    static constexpr uint32_t kRoundsPerEncoderFailure = 25;
    const PlugInExports& api_;
    const ScratchFolder& folder_;
    HKEY settings_;
    std::vector<uint32_t> frames_ = std::vector<uint32_t>(2000);
};

TEST(LeakSoak, TenThousandStreamsLeaveNothingBehind) {
    const uint64_t streams = optionFromEnvironment("VANTREL_SOAK_STREAMS", 10000);
    PlugInUnderTest plugIn("complete");
    ASSERT_TRUE(plugIn.loaded()) << plugIn.error();
    ASSERT_EQ(1, plugIn.api().initPlugInDll());
    FakeEncoderControl fake{};
    ASSERT_TRUE(PlugInUnderTest::fakeControl(fake));
    ScratchFolder folder;
    ScratchRegistryKey settings;
    showOneMessageBox(plugIn.api());

    StreamSoak soak(plugIn.api(), folder, settings.key());
    ProcessFigures afterHundred;
    uint64_t opened = 0;
    for (uint32_t round = 0; opened < streams; ++round) {
        const bool beforeHundred = opened < 100;
        opened += soak.round(round, fake);
        // The double's own log grows with every call: empty it between rounds,
        // once it has shown that every encoder stream was closed.
        ASSERT_EQ(0u, fake.openStreams()) << "encoder streams left open after round " << round;
        ASSERT_EQ(0u, fake.contractViolations()) << "round " << round;
        fake.reset();
        if (beforeHundred && opened >= 100)
            afterHundred = measureProcessFigures();
        if (::testing::Test::HasFailure())
            break;
    }
    expectFlat(afterHundred, measureProcessFigures(), "streams");
    std::printf("streams: %llu opened and closed\n", static_cast<unsigned long long>(opened));
    EXPECT_FALSE(fileHeldOpen(folder.file("a.mp3")));
    plugIn.api().closePlugInDll();
}

// ---- the real encoder library ----

// A repeatable test signal: two tones and some noise, different per channel.
uint32_t audioFrame(uint64_t index) {
    const double t = static_cast<double>(index) / kCdSampleRate;
    uint32_t noise = static_cast<uint32_t>(index * 2654435761u) >> 20;
    const double left = 9000.0 * std::sin(6.283185307179586 * 440.0 * t) + noise;
    const double right =
        7000.0 * std::sin(6.283185307179586 * 659.25 * t + 0.3 * std::sin(t)) - noise;
    const auto l = static_cast<uint16_t>(static_cast<int16_t>(left));
    const auto r = static_cast<uint16_t>(static_cast<int16_t>(right));
    return l | static_cast<uint32_t>(r) << 16;
}

// Feeds one stream the signal from position onwards, count frames in one call.
int32_t feed(const PlugInExports& api, StreamHandle& slot, uint64_t& position, int32_t count,
             std::vector<uint32_t>& block) {
    if (count <= 0)
        return api.writeBuffer(&slot, count, block.data());
    block.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        block[static_cast<size_t>(i)] = audioFrame(position + static_cast<uint64_t>(i));
    position += static_cast<uint64_t>(count);
    return api.writeBuffer(&slot, count, block.data());
}

bool filesEqual(const std::string& a, const std::string& b, uint64_t& size) {
    FILE* first = std::fopen(a.c_str(), "rb");
    FILE* second = std::fopen(b.c_str(), "rb");
    bool equal = first != nullptr && second != nullptr;
    size = 0;
    std::vector<uint8_t> x(1 << 16), y(1 << 16);
    while (equal) {
        const size_t gotX = std::fread(x.data(), 1, x.size(), first);
        const size_t gotY = std::fread(y.data(), 1, y.size(), second);
        equal = gotX == gotY && std::memcmp(x.data(), y.data(), gotX) == 0;
        size += gotX;
        if (gotX == 0)
            break;
    }
    if (first)
        std::fclose(first);
    if (second)
        std::fclose(second);
    return equal;
}

TEST(RealEncoderSoak, RandomBlocksGiveTheSameFileAsSectors) {
    if (!realEncoderBuilt())
        GTEST_SKIP() << "no BLADEENC.DLL in build\\bin yet";
    const uint64_t seconds = optionFromEnvironment("VANTREL_SOAK_AUDIO_SECONDS", 120);
    const uint64_t seed = optionFromEnvironment("VANTREL_SOAK_SEED", 6);
    std::printf("real encoder: %llu s of audio, block seed %llu\n",
                static_cast<unsigned long long>(seconds), static_cast<unsigned long long>(seed));
    const uint64_t total = seconds * kCdSampleRate;

    PlugInUnderTest plugIn("");
    ASSERT_TRUE(plugIn.loaded()) << plugIn.error();
    ASSERT_EQ(1, plugIn.api().initPlugInDll());
    ScratchFolder folder;
    ScratchRegistryKey settings;
    TrackTagInfo track{};
    track.recordSize = kTrackTagInfoSize;
    std::strcpy(track.title, "An hour of tones");
    const std::string sectorsFile = folder.file("sectors.mp3");
    const std::string randomFile = folder.file("random.mp3");
    StreamHandle sectors = nullptr;
    StreamHandle random = nullptr;
    ASSERT_EQ(
        0, plugIn.api().initStream(sectorsFile.c_str(), 0, 16, settings.key(), &track, &sectors));
    ASSERT_EQ(0,
              plugIn.api().initStream(randomFile.c_str(), 0, 16, settings.key(), &track, &random));

    // Both streams open at once, fed in turn.
    SeededRandom blocks(seed);
    std::vector<uint32_t> buffer;
    uint64_t sectorPosition = 0;
    uint64_t randomPosition = 0;
    while (sectorPosition < total || randomPosition < total) {
        if (sectorPosition < total) {
            const auto count =
                static_cast<int32_t>(std::min<uint64_t>(kFramesPerSector, total - sectorPosition));
            ASSERT_EQ(0, feed(plugIn.api(), sectors, sectorPosition, count, buffer))
                << "sector block at frame " << sectorPosition;
        }
        while (randomPosition < total && randomPosition <= sectorPosition) {
            const uint32_t roll = blocks.below(100);
            int32_t count = roll < 3    ? 0
                            : roll < 5  ? -static_cast<int32_t>(blocks.below(1000))
                            : roll < 40 ? 1 + static_cast<int32_t>(blocks.below(16))
                                        : 1 + static_cast<int32_t>(blocks.below(30000));
            if (count > 0)
                count = static_cast<int32_t>(
                    std::min<uint64_t>(static_cast<uint64_t>(count), total - randomPosition));
            ASSERT_EQ(0, feed(plugIn.api(), random, randomPosition, count, buffer))
                << "random block of " << count << " at frame " << randomPosition;
        }
    }
    EXPECT_EQ(0, plugIn.api().closeStream(&sectors));
    EXPECT_EQ(0, plugIn.api().closeStream(&random));
    plugIn.api().closePlugInDll();

    uint64_t size = 0;
    EXPECT_TRUE(filesEqual(sectorsFile, randomFile, size))
        << "the same audio in other block sizes gave another file";
    // Roughly 128 kbit/s of MP3 and the tag: a file cut short would be far smaller.
    EXPECT_GT(size, seconds * 16000 * 9 / 10) << "the file is too short for the audio";
    std::printf("real encoder: %llu frames in each stream, %llu bytes, identical\n",
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(size));
}

} // namespace
