// The plug-in's own cost of taking frames: MVR_WriteBuffer in blocks of 588
// frames (one CD sector) against an encoder double that returns at once with
// no output and logs nothing, beside memcpy of the same bytes: once the C
// library's memcpy (the routine the stereo intake itself calls), once the
// compiler's inline expansion for the constant block size. All run in turn in
// one process (A B B A per round), and the medians are compared.
#include "bench_clock.h"
#include "cd_audio.h"
#include "support/plugin_under_test.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kBlockFrames = kFramesPerSector;
constexpr int kBlocksInSource = 64; // the frames cycle through ~150 KB
constexpr int kBlocksPerRun = 20000;
constexpr int kRounds = 7;

// Called through a pointer so that the compiler cannot expand it inline.
void* (*volatile libraryMemcpy)(void*, const void*, size_t) = std::memcpy;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Bench {
  public:
    Bench() : source_(kBlockFrames * kBlocksInSource), copy_(kBlockFrames) {
        uint32_t noise = 1;
        for (uint32_t& frame : source_) {
            noise = noise * 1664525u + 1013904223u;
            frame = noise;
        }
    }

    // Frames per second through MVR_WriteBuffer; false on a failed call.
    bool intake(const PlugInExports& api, StreamHandle* slot, double& framesPerSecond) {
        const double start = secondsNow();
        for (int i = 0; i < kBlocksPerRun; ++i) {
            const uint32_t* block = source_.data() + (i % kBlocksInSource) * kBlockFrames;
            if (api.writeBuffer(slot, kBlockFrames, block) != 0)
                return false;
        }
        framesPerSecond =
            kBlocksPerRun * static_cast<double>(kBlockFrames) / (secondsNow() - start);
        return true;
    }

    double copy(bool inlineExpansion) {
        const double start = secondsNow();
        for (int i = 0; i < kBlocksPerRun; ++i) {
            const uint32_t* block = source_.data() + (i % kBlocksInSource) * kBlockFrames;
            if (inlineExpansion)
                std::memcpy(copy_.data(), block, kBlockFrames * sizeof(uint32_t));
            else
                libraryMemcpy(copy_.data(), block, kBlockFrames * sizeof(uint32_t));
            checksum_ += copy_[static_cast<size_t>(i) % copy_.size()];
        }
        return kBlocksPerRun * static_cast<double>(kBlockFrames) / (secondsNow() - start);
    }

    uint32_t checksum() const { return checksum_; }

  private:
    std::vector<uint32_t> source_;
    std::vector<uint32_t> copy_;
    uint32_t checksum_ = 0;
};

bool runMode(const char* name, int32_t formatIndex, const PlugInExports& api, HKEY settings,
             const std::string& output, Bench& bench, bool& targetMet) {
    TrackTagInfo tags{};
    tags.recordSize = sizeof tags;
    StreamHandle slot = nullptr;
    if (api.initStream(output.c_str(), 0, formatIndex, settings, &tags, &slot) != 0) {
        std::fprintf(stderr, "%s: MVR_InitStream failed\n", name);
        return false;
    }
    std::vector<double> intakeRates, libraryRates, inlineRates;
    for (int round = 0; round < kRounds; ++round) {
        double rate = 0;
        if (!bench.intake(api, &slot, rate))
            return false;
        intakeRates.push_back(rate);
        libraryRates.push_back(bench.copy(false));
        inlineRates.push_back(bench.copy(true));
        inlineRates.push_back(bench.copy(true));
        libraryRates.push_back(bench.copy(false));
        if (!bench.intake(api, &slot, rate))
            return false;
        intakeRates.push_back(rate);
    }
    api.closeStream(&slot);
    const double intakeRate = median(intakeRates);
    const double libraryRate = median(libraryRates);
    const double inlineRate = median(inlineRates);
    std::printf("%-6s intake %7.0f   memcpy %7.0f (ratio %.2f)   inline copy %7.0f (ratio %.2f)\n",
                name, intakeRate / 1e6, libraryRate / 1e6, intakeRate / libraryRate,
                inlineRate / 1e6, intakeRate / inlineRate);
    targetMet = targetMet && intakeRate / libraryRate >= 0.5;
    return true;
}

} // namespace

int main() {
    PlugInUnderTest plugIn("complete");
    if (!plugIn.loaded() || plugIn.api().initPlugInDll() != 1) {
        std::fprintf(stderr, "cannot load Vantrel.dll over the encoder double: %s\n",
                     plugIn.error().c_str());
        return 1;
    }
    FakeEncoderControl fake{};
    if (!PlugInUnderTest::fakeControl(fake)) {
        std::fprintf(stderr, "the encoder double is not loaded\n");
        return 1;
    }
    fake.setEncodePolicy(kFakeNoOutput, 0);
    fake.setRecordSamples(0);
    fake.setLogCalls(0);

    ScratchFolder folder;
    ScratchRegistryKey settings;
    Bench bench;
    std::printf("blocks of %d frames, %d blocks per run, %d rounds; medians in Mframes/s\n",
                kBlockFrames, kBlocksPerRun, kRounds);
    bool targetMet = true;
    const bool ran = runMode("stereo", 16, plugIn.api(), settings.key(), folder.file("stereo.mp3"),
                             bench, targetMet) &&
                     runMode("mono", 17, plugIn.api(), settings.key(), folder.file("mono.mp3"),
                             bench, targetMet);
    plugIn.api().closePlugInDll();
    if (!ran)
        return 1;
    std::printf("target (intake at least half of the C library's memcpy): %s   [checksum %08x]\n",
                targetMet ? "met" : "NOT met", bench.checksum());
    return 0;
}
