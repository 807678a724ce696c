// A seeded mutation fuzzer for the host program's readers of outside input,
// the WAV header reader and the cue sheet reader with the split of its image
// into tracks and the disc's table of contents. It starts from valid files (cue sheets of every
// track mode, in UTF-8, UTF-16 and the ANSI code page, with any line ends) and mutates them (bit
// flips, byte inserts and deletes, chunk size edits, truncation, splicing, line edits); every case
// must give a clear error or a result that holds together. Each input is placed so that it ends
// exactly at a page the process may not read: a read past its end crashes the test.
//
//   VANTREL_FUZZ_SEED=n   the first seed (case i uses n + i)
//   VANTREL_FUZZ_CASES=n  cases per reader (default 100000; a million for the long run)
#include "reliability/fuzz_inputs.h"
#include "reliability/reliability_options.h"
#include "reliability/sheet_checks.h"
#include "support/utf16_text.h"
#include "support/wav_builder.h"

#include "cd_audio.h"
#include "sheets/cue_sheet.h"
#include "proof/disc_ids.h"
#include "proof/disc_toc_from_sheet.h"
#include "sheets/rip_plan.h"
#include "formats/wav_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- valid starting files ----

// declaredBytes: what the data chunk's size field says, when not its true size.
std::vector<uint8_t> wavFile(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits,
                             uint32_t dataBytes, bool withList, int64_t declaredBytes = -1) {
    WavBuilder wav;
    if (formatTag == 0xFFFE)
        wav.fmtExtensible(1, channels, rate, bits);
    else
        wav.fmt(formatTag, channels, rate, bits);
    if (withList)
        wav.chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 3, 0, 0, 0, 'a', 'b', 0});
    std::vector<uint8_t> data(dataBytes);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37);
    // chunk() pads an odd body as RIFF asks; data() can announce another size.
    if (declaredBytes < 0)
        wav.chunk("data", data);
    else
        wav.data(data, declaredBytes);
    return wav.bytes();
}

std::vector<std::vector<uint8_t>> wavSeeds() {
    return {
        wavFile(1, 2, 44100, 16, 3 * kAudioSectorBytes, false),
        wavFile(1, 2, 44100, 16, 4 * 1000 + 2, true), // a partial last frame
        wavFile(1, 1, 48000, 24, 3 * 101, true),      // odd data size, padded
        wavFile(0xFFFE, 2, 44100, 16, 4 * 64, false),
        wavFile(3, 2, 44100, 32, 8 * 16, true),
        wavFile(1, 2, 44100, 16, 0, false),
        wavFile(1, 2, 44100, 16, kAudioSectorBytes, true, 0), // declares 0, the audio follows
        wavFile(1, 2, 44100, 16, 10 * kAudioSectorBytes, false,
                4), // declares a frame, the audio follows
    };
}

std::vector<std::string> cueSeeds() {
    const std::string gameDisc =
        "FILE \"Track 01.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n"
        "FILE \"Track 02.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n"
        "    INDEX 01 00:02:00\r\nFILE \"Track 03.bin\" BINARY\r\n  TRACK 03 MODE1/2048\r\n"
        "    INDEX 00 00:00:00\r\n    INDEX 01 00:03:00\r\nFILE \"Track 04.bin\" BINARY\r\n"
        "  TRACK 04 AUDIO\r\n    INDEX 01 00:02:00\r\n";
    const std::string mixedModes =
        "FILE disc.bin BINARY\rTRACK 01 MODE1/2048\rINDEX 01 00:00:00\rTRACK 02 AUDIO\r"
        "INDEX 00 00:10:00\rINDEX 01 00:12:00\rTRACK 03 CDG\rINDEX 01 01:00:00\r"
        "TRACK 04 MODE2/2324\rINDEX 01 02:00:00\rTRACK 05 AUDIO\nINDEX 01 03:00:00\r\n"
        "TRACK 06 CDI/2336\rINDEX 00 04:00:00\rTRACK 07 MODE2/2336\rTRACK 08 AUDIO\r"
        "INDEX 01 05:00:00\rFILE \"<Filename>.iso\" BINARY\rTRACK 09 MODE9/9999\r";
    return {
        gameDisc,
        mixedModes,
        utf16Bytes(gameDisc, false, true),
        utf16Bytes(mixedModes, true, false),
        "FILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    PERFORMER \"Band\"\n"
        "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 00 03:10:50\n"
        "    INDEX 01 03:12:00\n",
        "\xEF\xBB\xBFREM GENRE Rock\r\nPERFORMER \"S\xC3\xA4ngerin\"\r\nTITLE \"Album\"\r\n"
        "FILE \"a b.wav\" WAVE\r\n  TRACK 1 AUDIO\r\n    INDEX 01 00:00:00\r\n"
        "FILE second.wav WAVE\r\n  TRACK 2 AUDIO\r\n    REM GENRE \"Hip-Hop\"\r\n"
        "    INDEX 01 00:00:00\r\n    INDEX 02 00:30:74\r\n",
        "TITLE Plain\nFILE image.bin BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 10:00:00\n  TRACK 03 AUDIO\n"
        "    INDEX 01 79:59:74\n",
    };
}

// ---- what a result must satisfy ----

std::string checkWav(const Outcome& result, const WavInfo& info, uint64_t fileSize) {
    if (!result.ok)
        return result.error.empty() ? "a refusal without a message" : "";
    if (!result.error.empty())
        return "Ok with an error text: " + result.error;
    if (info.dataOffset > fileSize)
        return "data starts at " + std::to_string(info.dataOffset) + ", beyond the file's " +
               std::to_string(fileSize) + " bytes";
    if (info.dataBytes > fileSize - info.dataOffset)
        return std::to_string(info.dataBytes) + " data bytes from " +
               std::to_string(info.dataOffset) + " run past the file's " +
               std::to_string(fileSize) + " bytes";
    if (info.dataBytes > info.declaredBytes)
        return "more data bytes than the chunk declares";
    // Whole frames are counted in blocks: a block of 0 bytes would divide by zero.
    // (A header of 0 channels is taken as a format the caller then refuses.)
    if (info.blockAlign == 0)
        return "Ok with a block of 0 bytes";
    if (info.dataBytes % info.blockAlign != 0)
        return "data of " + std::to_string(info.dataBytes) + " bytes is not whole frames of " +
               std::to_string(info.blockAlign);
    return "";
}

bool sameWav(const Outcome& a, const WavInfo& x, const Outcome& b, const WavInfo& y) {
    return a.ok == b.ok && a.error == b.error && a.warnings == b.warnings &&
           x.formatTag == y.formatTag && x.channels == y.channels && x.sampleRate == y.sampleRate &&
           x.blockAlign == y.blockAlign && x.bitsPerSample == y.bitsPerSample &&
           x.dataOffset == y.dataOffset && x.dataBytes == y.dataBytes &&
           x.declaredBytes == y.declaredBytes && x.trailerOffset == y.trailerOffset;
}

// A sheet's disc layout holds together, and its IDs are worked out only
// where all they need is known.
std::string checkToc(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes) {
    DiscToc toc;
    const Outcome laidOut = discTocFromSheet(sheet, fileBytes, toc);
    if (!laidOut.ok)
        return laidOut.error.empty() ? "a table of contents refused without a message" : "";
    if (toc.tracks.size() != sheet.tracks.size())
        return "a table of " + std::to_string(toc.tracks.size()) + " tracks for a sheet of " +
               std::to_string(sheet.tracks.size());
    if (!tocHoldsTogether(toc))
        return "a table of contents that does not hold together";
    const DiscIds ids = discIds(toc);
    if (ids.freedbKnown != toc.leadOutKnown())
        return "a FreeDB ID " +
               std::string(ids.freedbKnown ? "worked out without" : "not worked out with") +
               " the lead-out";
    if (!ids.freedbKnown && ids.notes.empty())
        return "IDs not worked out without a note";
    return "";
}

TEST(ReaderFuzz, WavReaderGivesAnErrorOrASoundResult) {
    const SeededRun run = fuzzRun("wav fuzz");
    const uint64_t seed = run.seed;
    const uint64_t cases = run.count;
    GuardedArena arena;
    ASSERT_TRUE(arena.usable());
    const std::vector<std::vector<uint8_t>> seeds = wavSeeds();

    // The starting files read as what they are.
    for (const std::vector<uint8_t>& file : seeds) {
        WavInfo info;
        const Outcome result = parseWav(arena.place(file), file.size(), info);
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ("", checkWav(result, info, file.size()));
    }

    uint64_t accepted = 0;
    for (uint64_t i = 0; i < cases; ++i) {
        SeededRandom random(seed + i);
        std::vector<uint8_t> bytes = seeds[random.below(static_cast<uint32_t>(seeds.size()))];
        mutate(bytes, random, seeds, MutationKinds::WithRiffChunks);
        const uint8_t* placed = arena.place(bytes);
        // Sometimes only a header's worth is at hand, as when reading a large file.
        const bool headerOnly = random.percent(25);
        const size_t given =
            headerOnly ? random.below(static_cast<uint32_t>(bytes.size()) + 1) : bytes.size();
        const uint8_t* start = placed + (bytes.size() - given); // still ending at the guard
        if (headerOnly)
            std::memmove(const_cast<uint8_t*>(start), placed, given);
        WavInfo info;
        Outcome result = parseWav(start, given, bytes.size(), info);
        WavInfo again;
        const Outcome repeated = parseWav(start, given, bytes.size(), again);
        const std::string fault = checkWav(result, info, bytes.size());
        ASSERT_EQ("", fault) << fuzzCase(seed + i, bytes, given);
        ASSERT_TRUE(sameWav(result, info, repeated, again))
            << "case seed " << seed + i << ": two readings of the same bytes differ";
        if (result.ok && info.trailerOffset != 0) {
            // What follows the data chunk, read from the file as the host reads
            // it: placed before the guard, so that a read past it crashes.
            ASSERT_LT(info.trailerOffset, bytes.size()) << "case seed " << seed + i;
            const std::vector<uint8_t> trailer(
                bytes.begin() + static_cast<long>(info.trailerOffset),
                bytes.begin() +
                    static_cast<long>(std::min<uint64_t>(info.trailerOffset + 8, bytes.size())));
            checkWavTrailer(arena.place(trailer), trailer.size(), bytes.size(), info, result);
        }
        accepted += result.ok;
    }
    std::printf("wav fuzz: %llu cases, %llu read as sound files, the rest refused with a message\n",
                static_cast<unsigned long long>(cases), static_cast<unsigned long long>(accepted));
}

TEST(ReaderFuzz, CueReaderGivesAnErrorOrASoundSheet) {
    const SeededRun run = fuzzRun("cue fuzz");
    const uint64_t seed = run.seed;
    const uint64_t cases = run.count;
    GuardedArena arena;
    ASSERT_TRUE(arena.usable());
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : cueSeeds())
        seeds.emplace_back(text.begin(), text.end());

    for (const std::vector<uint8_t>& text : seeds) {
        CueSheet sheet;
        const Outcome result = parseCueSheet(
            std::string_view(reinterpret_cast<const char*>(arena.place(text)), text.size()), sheet);
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ("", checkCue(result, sheet));
    }

    uint64_t accepted = 0, plansMade = 0;
    for (uint64_t i = 0; i < cases; ++i) {
        SeededRandom random(seed + i);
        std::vector<uint8_t> bytes = seeds[random.below(static_cast<uint32_t>(seeds.size()))];
        mutate(bytes, random, seeds, MutationKinds::Plain);
        const std::string_view text(reinterpret_cast<const char*>(arena.place(bytes)),
                                    bytes.size());
        CueSheet sheet;
        const Outcome result = parseCueSheet(text, sheet);
        std::string fault = checkCue(result, sheet);
        if (fault.empty() && result.ok) {
            // Files of sizes from nothing to past the sheet's times, some not whole frames.
            std::vector<bool> read;
            const Outcome readableFiles = filesToRead(sheet, read);
            const bool readable = readableFiles.ok;
            const std::string& error = readableFiles.error;
            std::vector<uint64_t> fileBytes(sheet.files.size(), 0);
            for (size_t f = 0; f < fileBytes.size(); ++f)
                if (readable && read[f])
                    fileBytes[f] = random.percent(10) ? random.below(5000)
                                                      : random.next() % (400ull * 1000 * 1000);
            if (!readable) {
                fault = error.empty() ? "files to read refused without a message" : "";
            } else {
                RipPlan plan;
                const Outcome planning = planRip(sheet, fileBytes, plan);
                const bool planned = planning.ok;
                fault = checkPlan(sheet, read, fileBytes, planned, plan, planning.error);
                plansMade += planned;
                if (fault.empty() && planned) {
                    // The disc's table from the same sizes, the data files' sizes
                    // not known or anything.
                    for (size_t f = 0; f < fileBytes.size(); ++f)
                        if (!read[f])
                            fileBytes[f] = random.percent(50) ? kUnknownFileSize
                                                              : random.next() % (1ull << 32);
                    fault = checkToc(sheet, fileBytes);
                }
            }
        }
        ASSERT_EQ("", fault) << fuzzCase(seed + i, bytes);
        accepted += result.ok;
    }
    std::printf("cue fuzz: %llu cases, %llu read as sound sheets (%llu of them split into "
                "tracks), the rest refused with a message\n",
                static_cast<unsigned long long>(cases), static_cast<unsigned long long>(accepted),
                static_cast<unsigned long long>(plansMade));
}

} // namespace
