// A seeded mutation fuzzer for the reader of AccurateRip database files and
// the match against them: files of one to many pressings, mutated as the
// other readers' inputs are, read for the disc they were made for or for
// the disc their first record names. Every case must be refused with a
// message or give pressings that fill the file exactly, and a match that
// holds together; each input ends at a page that may not be read.
//
//   VANTREL_FUZZ_SEED=n   the first seed (case i uses n + i)
//   VANTREL_FUZZ_CASES=n  cases (default 100000; a million for the long run)
#include "reliability/fuzz_inputs.h"
#include "reliability/reliability_options.h"

#include "proof/accuraterip_file.h"
#include "proof/accuraterip_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

struct SeedFile {
    AccurateRipDiscId disc;
    std::vector<uint8_t> bytes;
};

// `pressings` records of a disc of `tracks` tracks, checksums numbered.
SeedFile seedFile(uint32_t id1, int tracks, int pressings) {
    SeedFile file{{id1, id1 * 7 + 1, 0x0C000000u | static_cast<uint32_t>(tracks), tracks}, {}};
    for (int p = 0; p < pressings; ++p) {
        file.bytes.push_back(static_cast<uint8_t>(tracks));
        for (uint32_t id : {file.disc.id1, file.disc.id2, file.disc.freedbId})
            for (int i = 0; i < 4; ++i)
                file.bytes.push_back(static_cast<uint8_t>(id >> (8 * i)));
        for (int t = 0; t < tracks; ++t) {
            file.bytes.push_back(static_cast<uint8_t>(p * 10 + t));
            for (int i = 0; i < 8; ++i)
                file.bytes.push_back(static_cast<uint8_t>((t + 1) * (i + 3) + p));
        }
    }
    return file;
}

std::string checkRead(const Outcome& read, const AccurateRipDiscId& disc,
                      const std::vector<AccurateRipPressing>& pressings, size_t size) {
    if (!read.ok)
        return read.error.empty() ? "a file refused without a message" : "";
    size_t bytes = 0;
    for (const AccurateRipPressing& pressing : pressings) {
        if (static_cast<int>(pressing.tracks.size()) != disc.audioTracks)
            return "a pressing of " + std::to_string(pressing.tracks.size()) + " tracks for " +
                   std::to_string(disc.audioTracks);
        bytes += 13 + 9 * pressing.tracks.size();
    }
    if (pressings.empty() || bytes != size)
        return std::to_string(pressings.size()) + " pressings in " + std::to_string(bytes) +
               " bytes of a file of " + std::to_string(size);
    return "";
}

std::string checkMatch(const std::vector<AccurateRipPressing>& pressings,
                       const std::vector<TrackChecksums>& rip) {
    const std::vector<AccurateRipMatch> matches = matchAccurateRip(pressings, rip);
    if (matches.size() != rip.size())
        return "a match for " + std::to_string(matches.size()) + " of " +
               std::to_string(rip.size()) + " tracks";
    for (size_t t = 0; t < matches.size(); ++t) {
        const AccurateRipMatch& match = matches[t];
        int best = -1;
        for (const AccurateRipPressing& pressing : pressings) {
            const AccurateRipEntry& entry = pressing.tracks[t];
            // A checksum of 0 (a track too short) and an entry of confidence 0
            // (no rip behind it) match nothing.
            if (entry.checksum != 0 && entry.confidence > 0 &&
                (entry.checksum == rip[t].accurateRipV1 || entry.checksum == rip[t].accurateRipV2))
                best = std::max(best, static_cast<int>(entry.confidence));
        }
        if (match.accurate != (best >= 0) || (match.accurate && match.confidence != best))
            return "track " + std::to_string(t + 1) + " matched with confidence " +
                   std::to_string(match.confidence) + " where the best is " + std::to_string(best);
        if (!match.accurate && match.database.size() != pressings.size())
            return "a track that matches nothing without the database's values";
    }
    return "";
}

TEST(ReaderFuzz, AccurateRipFileReaderRefusesOrReadsTheWholeFile) {
    const SeededRun run = fuzzRun("accuraterip fuzz");
    GuardedArena arena;
    ASSERT_TRUE(arena.usable());
    const std::vector<SeedFile> files = {seedFile(0x0000F05C, 3, 2), seedFile(0x12345678, 1, 1),
                                         seedFile(0xFFFFFFFF, 12, 4), seedFile(7, 99, 3)};
    std::vector<std::vector<uint8_t>> seeds;
    for (const SeedFile& file : files)
        seeds.push_back(file.bytes);

    uint64_t readFiles = 0;
    for (uint64_t i = 0; i < run.count; ++i) {
        SeededRandom random(run.seed + i);
        const SeedFile& seed = files[random.below(static_cast<uint32_t>(files.size()))];
        std::vector<uint8_t> bytes = seed.bytes;
        if (i > 0)
            mutate(bytes, random, seeds, MutationKinds::Plain);
        // The disc asked for, or the one the first record names.
        AccurateRipDiscId disc = seed.disc;
        if (random.percent(50) && bytes.size() >= 13)
            disc = {wordAt(bytes, 1), wordAt(bytes, 5), wordAt(bytes, 9), bytes[0]};
        std::vector<AccurateRipPressing> pressings;
        const Outcome read = readAccurateRipFile(arena.place(bytes), bytes.size(), disc, pressings);
        std::string fault = checkRead(read, disc, pressings, bytes.size());
        if (fault.empty() && read.ok) {
            // A rip whose checksums are the pressings' now and then.
            std::vector<TrackChecksums> rip(static_cast<size_t>(disc.audioTracks));
            for (size_t t = 0; t < rip.size(); ++t) {
                const AccurateRipPressing& pressing =
                    pressings[random.below(static_cast<uint32_t>(pressings.size()))];
                rip[t].accurateRipV1 = random.percent(30) ? pressing.tracks[t].checksum
                                                          : static_cast<uint32_t>(random.next());
                rip[t].accurateRipV2 = random.percent(30) ? pressing.tracks[t].checksum
                                                          : static_cast<uint32_t>(random.next());
            }
            fault = checkMatch(pressings, rip);
        }
        ASSERT_EQ("", fault) << fuzzCase(run.seed + i, bytes);
        readFiles += read.ok;
    }
    std::printf("accuraterip fuzz: %llu cases, %llu files read, the rest refused with a message\n",
                static_cast<unsigned long long>(run.count),
                static_cast<unsigned long long>(readFiles));
}

} // namespace
