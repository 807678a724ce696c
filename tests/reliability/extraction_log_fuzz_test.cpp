// A seeded mutation fuzzer for the reader of extraction logs: the four
// forms (and a file of two rips) in UTF-8 and UTF-16, mutated as the other readers' inputs are.
// Every case must be refused with a reason or read into results that hold together; each input ends
// at a page that may not be read.
//
//   VANTREL_FUZZ_SEED=n   the first seed (case i uses n + i)
//   VANTREL_FUZZ_CASES=n  cases (default 100000; a million for the long run)
#include "reliability/fuzz_inputs.h"
#include "reliability/reliability_options.h"
#include "support/sample_logs.h"
#include "support/utf16_text.h"

#include "proof/extraction_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::vector<uint8_t>> logSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    // Two rips in one file too, and whipper's YAML.
    for (const std::string& log :
         {kTrackModeLog, kImageModeLog, kSignatureLog, kImageModeLog + kTrackModeLog, kWhipperLog})
        for (const std::string& bytes : {log, utf16Bytes(log, false, true)})
            seeds.emplace_back(bytes.begin(), bytes.end());
    return seeds;
}

std::string checkLog(const Outcome& read, const ExtractionLog& log) {
    if (!read.ok)
        return read.error.empty() ? "a log refused without a reason" : "";
    if (log.tracks.empty() && !log.rangeCrc && !log.rangeCrcWithoutNullSamples &&
        log.toc.tracks.empty() && read.warnings.empty())
        return "a log read that says nothing";
    for (size_t i = 0; i < log.tracks.size(); ++i) {
        const LoggedTrack& track = log.tracks[i];
        if (track.number < 1 || track.number > 99)
            return "a track numbered " + std::to_string(track.number);
        if (log.track(track.number) != &track)
            return "track " + std::to_string(track.number) + " twice";
        const bool said = track.accurateRip.verdict != AccurateRipVerdict::NotSaid;
        if (said == track.accurateRip.line.empty())
            return "track " + std::to_string(track.number) + "'s AccurateRip result without " +
                   (said ? "its line" : "a verdict");
    }
    const DiscToc& toc = log.toc;
    if (!toc.tracks.empty()) {
        if (!tocHoldsTogether(toc))
            return "a table of contents that does not hold together";
        for (const TocTrack& track : toc.tracks)
            if (track.session < 1 || track.audio != (track.session == 1))
                return "track " + std::to_string(track.number) + " in session " +
                       std::to_string(track.session) + (track.audio ? ", audio" : ", data");
    }
    return "";
}

TEST(ReaderFuzz, ExtractionLogReaderRefusesWithAReasonOrReadsASoundLog) {
    const SeededRun run = fuzzRun("log fuzz");
    GuardedArena arena;
    ASSERT_TRUE(arena.usable());
    const std::vector<std::vector<uint8_t>> seeds = logSeeds();
    const auto text = [&](const std::vector<uint8_t>& bytes) {
        return std::string_view(reinterpret_cast<const char*>(arena.place(bytes)), bytes.size());
    };
    for (const std::vector<uint8_t>& seed : seeds) {
        ExtractionLog log;
        const Outcome read = readExtractionLog(text(seed), log);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_TRUE(read.warnings.empty()) << read.warningText();
        ASSERT_EQ("", checkLog(read, log));
    }

    uint64_t readLogs = 0;
    for (uint64_t i = 0; i < run.count; ++i) {
        SeededRandom random(run.seed + i);
        std::vector<uint8_t> bytes = seeds[random.below(static_cast<uint32_t>(seeds.size()))];
        mutate(bytes, random, seeds, MutationKinds::Plain);
        ExtractionLog log;
        const Outcome read = readExtractionLog(text(bytes), log);
        ASSERT_EQ("", checkLog(read, log)) << fuzzCase(run.seed + i, bytes);
        readLogs += read.ok;
    }
    std::printf("log fuzz: %llu cases, %llu read as logs, the rest refused with a reason\n",
                static_cast<unsigned long long>(run.count),
                static_cast<unsigned long long>(readLogs));
}

} // namespace
