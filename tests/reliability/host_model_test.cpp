// Long seeded sequences of legal host calls against the real Vantrel.dll,
// each call checked against HostModel: the result, every message box, every
// call that reached the encoder double (with its samples) and, when a stream
// ends, every byte of its file.
//
//   VANTREL_MODEL_SEED=n       first sequence's seed (each sequence i uses n + i)
//   VANTREL_MODEL_SEQUENCES=n  how many sequences (default 1000)
//   VANTREL_MODEL_TRACE=1      print every call as it is made (for a replay)
#include "reliability/model_driver.h"
#include "reliability/reliability_options.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr uint64_t kDefaultSeed = 20261218;
constexpr uint64_t kDefaultSequences = 1000;

TEST(HostModel, RandomSequencesAgreeWithTheModel) {
    const SeededRun run = seededRun("model", "VANTREL_MODEL_SEED", kDefaultSeed,
                                    "VANTREL_MODEL_SEQUENCES", kDefaultSequences, "sequences");
    const uint64_t seed = run.seed;
    const uint64_t sequences = run.count;
    ModelTotals totals;
    ModelWorld world;
    const DWORD started = GetTickCount();
    for (uint64_t i = 0; i < sequences; ++i) {
        std::string failure;
        ASSERT_TRUE(runModelSequence(seed + i, world, totals, failure)) << failure;
        if ((i + 1) % 500 == 0)
            std::printf("model: %llu sequences agree (%lu ms)\n",
                        static_cast<unsigned long long>(i + 1), GetTickCount() - started);
    }
    std::printf("model: %llu sequences, %llu host calls, %llu encoder calls, %llu message boxes, "
                "%llu streams, %llu file bytes compared\n",
                static_cast<unsigned long long>(totals.sequences),
                static_cast<unsigned long long>(totals.hostCalls),
                static_cast<unsigned long long>(totals.encoderCalls),
                static_cast<unsigned long long>(totals.boxes),
                static_cast<unsigned long long>(totals.streams),
                static_cast<unsigned long long>(totals.fileBytes));
}

} // namespace
