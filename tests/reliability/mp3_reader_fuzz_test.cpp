// A seeded mutation fuzzer for the MP3 reader behind `vantrel-host inspect`:
// runs of MPEG frames of every version and layer, with and without an ID3v1
// tag, mutated as the other readers' inputs are (and their frame headers
// edited). The reader walks a file through a byte source, as inspect reads
// a file of any size; every request must lie inside the file, and every walk
// must end in a problem named or a layout that covers the file exactly.
//
//   VANTREL_FUZZ_SEED=n   the first seed (case i uses n + i)
//   VANTREL_FUZZ_CASES=n  cases (default 100000; a million for the long run)
#include "reliability/fuzz_inputs.h"
#include "reliability/reliability_options.h"

#include "formats/mp3_frames.h"
#include "formats/mp3_survey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kTagBytes = 128;

struct FrameShape {
    uint8_t versionBits; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    uint8_t layerBits;   // 1 Layer III, 2 Layer II, 3 Layer I
    uint8_t bitrateIndex;
    uint8_t rateIndex;
    uint8_t modeBits;
    bool crc;
};

// `count` frames of one shape, every other one padded, bodies numbered.
std::vector<uint8_t> frames(const FrameShape& shape, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        const bool padded = i % 2 == 1;
        const uint8_t header[4] = {
            0xFF,
            static_cast<uint8_t>(0xE0 | shape.versionBits << 3 | shape.layerBits << 1 |
                                 (shape.crc ? 0 : 1)),
            static_cast<uint8_t>(shape.bitrateIndex << 4 | shape.rateIndex << 2 | padded << 1),
            static_cast<uint8_t>(shape.modeBits << 6 | 0x04)};
        Mp3FrameHeader parsed{};
        if (!parseMp3FrameHeader(header, 4, parsed) || parsed.frameBytes < 4)
            return bytes;
        bytes.insert(bytes.end(), header, header + 4);
        for (uint32_t b = 4; b < parsed.frameBytes; ++b)
            bytes.push_back(static_cast<uint8_t>(b * 29 + i));
    }
    return bytes;
}

std::vector<uint8_t> withTag(std::vector<uint8_t> bytes) {
    std::vector<uint8_t> tag(kTagBytes, 0);
    std::memcpy(tag.data(), "TAGTitle", 8);
    std::memcpy(&tag[33], "Artist", 6);
    tag[127] = 17;
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    return bytes;
}

std::vector<std::vector<uint8_t>> mp3Seeds() {
    const FrameShape vantrel = {3, 1, 9, 0, 1, false}; // 128 kbit/s, 44100 Hz, joint stereo
    return {
        withTag(frames(vantrel, 6)),
        withTag(frames({3, 1, 14, 1, 3, true}, 3)), // 320 kbit/s, 48000 Hz, mono, CRC
        withTag(frames({2, 1, 8, 0, 0, false}, 4)), // MPEG-2, 64 kbit/s, 22050 Hz
        withTag(frames({0, 1, 1, 2, 3, false}, 5)), // MPEG-2.5, 8 kbit/s, 8000 Hz
        frames({3, 2, 10, 1, 2, true}, 3),          // Layer II, no tag
        withTag(frames({3, 3, 1, 2, 0, false}, 4)), // Layer I, 32 kbit/s, 32000 Hz
        withTag({0xFF, 0xFB, 0x00, 0x44, 1, 2, 3}), // free format
        withTag({}),
    };
}

// Flips a bit in the three bytes after a frame sync.
void editFrameHeader(std::vector<uint8_t>& bytes, SeededRandom& random) {
    std::vector<size_t> syncs;
    for (size_t i = 0; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] & 0xE0) == 0xE0)
            syncs.push_back(i);
    if (syncs.empty())
        return;
    const size_t at = syncs[random.below(static_cast<uint32_t>(syncs.size()))];
    bytes[at + 1 + random.below(3)] ^= static_cast<uint8_t>(1u << random.below(8));
}

// The sync and none of the values the format reserves (version 01, layer 00,
// bitrate 1111, sample rate 11) nor free format (bitrate 0000, a frame whose
// length no header gives), read from the file's bytes: what every frame
// visited must start with, whatever the reader made of it.
bool headerOfAKnownFrame(const uint8_t* header) {
    const int version = header[1] >> 3 & 3, layer = header[1] >> 1 & 3;
    const int bitrate = header[2] >> 4, rate = header[2] >> 2 & 3;
    return header[0] == 0xFF && (header[1] & 0xE0) == 0xE0 && version != 1 && layer != 0 &&
           bitrate != 0 && bitrate != 15 && rate != 3;
}

struct Walk {
    Mp3Scan scan;
    std::vector<Mp3FrameHeader> frames;
    std::vector<uint64_t> offsets;
    std::string badRequest;
};

Walk walk(const uint8_t* file, uint64_t size) {
    Walk result;
    result.scan = scanMp3File(
        size,
        [&](uint64_t offset, uint8_t* into, size_t count) {
            if (offset > size || count > size - offset) {
                if (result.badRequest.empty())
                    result.badRequest = std::to_string(count) + " bytes asked for at byte " +
                                        std::to_string(offset) + " of " + std::to_string(size);
                return false;
            }
            std::memcpy(into, file + offset, count);
            return true;
        },
        [&](const Mp3FrameHeader& header, uint64_t offset) {
            result.frames.push_back(header);
            result.offsets.push_back(offset);
        });
    return result;
}

std::string checkWalk(const Walk& walk, const std::vector<uint8_t>& bytes) {
    if (!walk.badRequest.empty())
        return "a read outside the file: " + walk.badRequest;
    const Mp3Scan& scan = walk.scan;
    if (scan.frameCount != walk.frames.size())
        return std::to_string(scan.frameCount) + " frames counted, " +
               std::to_string(walk.frames.size()) + " visited";
    uint64_t next = 0;
    for (size_t i = 0; i < walk.frames.size(); ++i) {
        const Mp3FrameHeader& frame = walk.frames[i];
        if (walk.offsets[i] != next)
            return "frame " + std::to_string(i) + " at byte " + std::to_string(walk.offsets[i]) +
                   " where the one before ended at " + std::to_string(next);
        if (next + 4 > bytes.size() || !headerOfAKnownFrame(&bytes[next]))
            return "frame " + std::to_string(i) + " at byte " + std::to_string(next) +
                   " taken from a header that is none";
        next += frame.frameBytes;
    }
    if (scan.audioBytes != next)
        return "audio bytes " + std::to_string(scan.audioBytes) + " where the frames end at " +
               std::to_string(next);
    const uint64_t tagBytes = scan.hasId3v1Tag ? kTagBytes : 0;
    if (scan.hasId3v1Tag &&
        (bytes.size() < kTagBytes || std::memcmp(&bytes[bytes.size() - kTagBytes], "TAG", 3) != 0))
        return "a tag that is not there";
    if (scan.audioBytes + tagBytes > bytes.size())
        return "frames and tag run past the file";
    const bool exact = scan.hasId3v1Tag && scan.audioBytes + tagBytes == bytes.size();
    if (exact != scan.problem.empty())
        return exact ? "a problem named for a sound file: " + scan.problem
                     : "no problem named for a file that is not frames and a tag";
    return "";
}

// The survey of any MP3 (inspect's) on the same file: every request inside
// the file, the frames it visits in order, apart and within it, and counted.
std::string checkSurvey(const uint8_t* file, uint64_t size) {
    std::string badRequest;
    uint64_t visited = 0, next = 0;
    std::string fault;
    const Mp3Survey survey = surveyMp3File(
        size,
        [&](uint64_t offset, uint8_t* into, size_t count) {
            if (offset > size || count > size - offset) {
                if (badRequest.empty())
                    badRequest = std::to_string(count) + " bytes asked for at byte " +
                                 std::to_string(offset) + " of " + std::to_string(size);
                return false;
            }
            std::memcpy(into, file + offset, count);
            return true;
        },
        [&](const Mp3FrameHeader& header, uint64_t offset) {
            ++visited;
            if (fault.empty() &&
                (offset < next || header.frameBytes < 4 || header.frameBytes > size - offset))
                fault = "a frame at byte " + std::to_string(offset) + " of " +
                        std::to_string(header.frameBytes) + " bytes, after one ending at " +
                        std::to_string(next);
            next = offset + header.frameBytes;
        });
    if (!badRequest.empty())
        return "survey: a read outside the file: " + badRequest;
    if (visited != survey.audioFrames)
        return "survey: " + std::to_string(survey.audioFrames) + " frames counted, " +
               std::to_string(visited) + " visited";
    return fault.empty() ? "" : "survey: " + fault;
}

TEST(ReaderFuzz, Mp3ReaderNamesAProblemOrCoversTheFile) {
    const SeededRun run = fuzzRun("mp3 fuzz");
    GuardedArena arena;
    ASSERT_TRUE(arena.usable());
    const std::vector<std::vector<uint8_t>> seeds = mp3Seeds();
    const uint64_t seedFrames[] = {6, 3, 4, 5, 3, 4, 0, 0};
    ASSERT_EQ(std::size(seedFrames), seeds.size());
    for (size_t s = 0; s < seeds.size(); ++s) {
        const Walk sound = walk(arena.place(seeds[s]), seeds[s].size());
        ASSERT_EQ("", checkWalk(sound, seeds[s])) << "seed file " << s;
        ASSERT_EQ(seedFrames[s], sound.scan.frameCount) << "seed file " << s;
    }

    uint64_t sound = 0;
    for (uint64_t i = 0; i < run.count; ++i) {
        SeededRandom random(run.seed + i);
        std::vector<uint8_t> bytes = seeds[random.below(static_cast<uint32_t>(seeds.size()))];
        if (random.percent(50))
            editFrameHeader(bytes, random);
        if (random.percent(80))
            mutate(bytes, random, seeds, MutationKinds::Plain);
        const Walk result = walk(arena.place(bytes), bytes.size());
        const std::string fault = checkWalk(result, bytes);
        ASSERT_EQ("", fault) << fuzzCase(run.seed + i, bytes);
        ASSERT_EQ("", checkSurvey(arena.place(bytes), bytes.size()))
            << fuzzCase(run.seed + i, bytes);
        // The whole-file reader that the tests use walks the same way.
        const Mp3FileLayout layout = readMp3File(bytes);
        ASSERT_EQ(result.frames.size(), layout.frames.size()) << "case seed " << run.seed + i;
        ASSERT_EQ(result.scan.problem, layout.problem) << "case seed " << run.seed + i;
        sound += result.scan.problem.empty();
    }
    std::printf("mp3 fuzz: %llu cases, %llu read as sound files, the rest with a problem named\n",
                static_cast<unsigned long long>(run.count), static_cast<unsigned long long>(sound));
}

} // namespace
