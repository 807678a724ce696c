// A seeded mutation fuzzer for the opener of FLAC and WavPack images: whole
// files, mutated as the other readers' inputs are, written to disk and
// opened as rip opens them (libFLAC reading the metadata blocks, libwavpack
// the format and the APEv2 tag), then what is made of them: the sheet kept
// in the file, split into tracks, and the tags. Every case must give an
// error that names the file, or a result that holds together. The FLAC
// seeds are built block by block; the WavPack ones are a file of Debian's
// wavpack with APEv2 tags appended, mutated at its start or its end, where
// the opener reads. (Decoding the audio is libFLAC's and WavPack's own
// work.) Each case is a file written and opened, so the runs are shorter
// than the in-memory readers'.
//
//   VANTREL_FUZZ_SEED=n          the first seed (case i uses n + i)
//   VANTREL_IMAGE_FUZZ_CASES=n   files per format (default 10000)
#include "reliability/fuzz_inputs.h"
#include "reliability/reliability_options.h"
#include "reliability/sheet_checks.h"
#include "support/flac_builder.h"
#include "support/image_fixtures.h"
#include "support/scratch_folder.h"

#include "decoders/image_input.h"
#include "sheets/image_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Serves both formats: it becomes the CUESHEET comment of a FLAC seed and the Cuesheet item of an
// APE seed. It mixes two audio tracks with a data track, and track 3 has a two-second gap between
// INDEX 00 and INDEX 01, so mutations start from a sheet that already has those cases.
const char* const kSheet = "PERFORMER \"Band\"\nFILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n"
                           "    INDEX 01 00:00:00\n  TRACK 02 MODE1/2048\n    INDEX 01 00:10:00\n"
                           "  TRACK 03 AUDIO\n    INDEX 00 00:20:00\n    INDEX 01 00:22:00\n";

// The mutated part of a WavPack file: its first or its last bytes.
constexpr size_t kWavPackEndBytes = 2048;

SeededRun imageFuzzRun(const char* what) {
    return seededRun(what, "VANTREL_FUZZ_SEED", 66, "VANTREL_IMAGE_FUZZ_CASES", 10000, "files");
}

std::vector<std::vector<uint8_t>> flacSeeds() {
    const std::vector<BuiltCueTrack> tracks = {
        {0, 1, true, {{0, 1}}},       {88200, 2, true, {{0, 0}, {21756, 1}, {44100, 2}}},
        {220500, 3, false, {{0, 1}}}, {264600, 4, true, {{0, 1}}},
        {308700, 170, true, {}},
    };
    const std::vector<uint8_t> audio = {0xFF, 0xF8, 0x69, 0x08, 0x00, 0x11, 0x22};
    std::vector<uint8_t> withId3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20};
    withId3.resize(10 + 20, 'i');
    const std::vector<uint8_t> plain =
        FlacBuilder().streamInfo(44100, 2, 16, 44100).vorbisComment({"TITLE=x"}).bytes(audio);
    withId3.insert(withId3.end(), plain.begin(), plain.end());
    return {
        FlacBuilder()
            .streamInfo(44100, 2, 16, 308700)
            .block(3, std::vector<uint8_t>(36, 0))
            .block(5, flacCueSheetBody(tracks))
            .vorbisComment({"ALBUMARTIST=A", "TITLE[2]=Two", "CUE_TRACK04_TITLE=Four"})
            .picture(3, "image/png", "", {0x89, 'P', 'N', 'G'})
            .block(1, std::vector<uint8_t>(64))
            .bytes(audio),
        FlacBuilder()
            .streamInfo(44100, 2, 16, 308700)
            .vorbisComment({"ARTIST=B", std::string("CUESHEET=") + kSheet, "DATE=2001"})
            .block(2, std::vector<uint8_t>(90, 7))
            .bytes(audio),
        FlacBuilder()
            .streamInfo(44100, 2, 16, 1)
            .block(5, flacCueSheetBody({{0, 1, true, {{0, 1}}}, {588, 255, true, {}}}, false))
            .bytes(),
        withId3,
    };
}

std::vector<std::vector<uint8_t>> wavPackSeeds() {
    const std::vector<uint8_t> audio = readFileBytes(imageFixturePath("single.wv"));
    const auto file = [&](const std::vector<BuiltApeItem>& items, bool header, bool id3v1) {
        std::vector<uint8_t> bytes = audio;
        const std::vector<uint8_t> tag = apeTag(items, header);
        bytes.insert(bytes.end(), tag.begin(), tag.end());
        if (id3v1) {
            const size_t at = bytes.size();
            bytes.resize(at + 128, 'z');
            bytes[at] = 'T', bytes[at + 1] = 'A', bytes[at + 2] = 'G';
        }
        return bytes;
    };
    const std::vector<BuiltApeItem> items = {{"Cuesheet", kSheet},
                                             {"Artist", "WV"},
                                             {"Cover Art (Front)", "\x89PNG\r\n", 2},
                                             {"Title[2]", std::string("Two\0Deux", 8)}};
    return {file(items, true, false), file(items, false, true), file({}, true, true),
            file({{"Year", "1999"}}, false, false), audio};
}

// What is made of an opened image must hold together: its tags, and its
// sheet split into tracks that lie inside the decoded audio.
std::string checkOpened(const ImageInput& input, uint64_t& sheets, uint64_t& plansMade) {
    if (input.frames == 0)
        return "opened without a length";
    for (const TagField& field : input.tags)
        if (field.name.empty() || field.name.find('=') != std::string::npos)
            return "a tag named \"" + field.name + "\"";
    const ImageTags tags = imageTagsOf(input.tags);
    for (const auto* texts : {&tags.trackTitles, &tags.trackArtists})
        for (const auto& entry : *texts)
            if (entry.first < 1 || entry.first > 99 || entry.second.empty())
                return "a track text for track " + std::to_string(entry.first);
    CueSheet sheet;
    EmbeddedSheetKind kind = EmbeddedSheetKind::None;
    const Outcome made = imageSheet(input, sheet, kind);
    sheets += made.ok && kind != EmbeddedSheetKind::None;
    std::string fault = checkCue(made, sheet, true);
    if (!fault.empty() || !made.ok)
        return fault;
    if (sheet.files.size() != 1)
        return "a sheet of the file with " + std::to_string(sheet.files.size()) + " files";
    std::vector<bool> read;
    const Outcome readable = filesToRead(sheet, read);
    if (!readable.ok)
        return readable.error.empty() ? "files to read refused without a message" : "";
    const uint64_t imageBytes = input.frames * 4;
    RipPlan plan;
    const Outcome planned = planRip(sheet, {imageBytes}, plan);
    plansMade += planned.ok;
    return checkPlan(sheet, read, {imageBytes}, planned.ok, plan, planned.error);
}

struct Tally {
    uint64_t opened = 0, sheets = 0, plansMade = 0;
};

// One case: the file written and opened; "" when the opener held.
std::string openCase(const std::string& path, const std::vector<uint8_t>& bytes,
                     ImageFormat seedFormat, Tally& tally) {
    writeFileBytes(path, bytes);
    ImageInput input;
    const Outcome opened = openImageInput(path, input);
    if (!opened.ok)
        return opened.error.find(path) == std::string::npos ? "a refusal that does not name the "
                                                              "file: \"" +
                                                                  opened.error + "\""
                                                            : "";
    if (input.format != seedFormat)
        return "opened as another format";
    for (const std::string& warning : opened.warnings)
        if (warning.find(path) != 0)
            return "a warning that does not name the file: \"" + warning + "\"";
    ++tally.opened;
    return checkOpened(input, tally.sheets, tally.plansMade);
}

void report(const char* what, const SeededRun& run, const Tally& tally) {
    std::printf("%s: %llu files, %llu opened (%llu with a sheet of their own; %llu split into "
                "tracks), the rest refused naming the file\n",
                what, static_cast<unsigned long long>(run.count),
                static_cast<unsigned long long>(tally.opened),
                static_cast<unsigned long long>(tally.sheets),
                static_cast<unsigned long long>(tally.plansMade));
}

TEST(ImageReaderFuzz, FlacFilesOpenOrAreRefusedNamingTheFile) {
    const SeededRun run = imageFuzzRun("flac fuzz");
    const ScratchFolder scratch;
    const std::string path = scratch.file("image.flac");
    const std::vector<std::vector<uint8_t>> seeds = flacSeeds();
    for (const std::vector<uint8_t>& seed : seeds) {
        Tally tally;
        ASSERT_EQ("", openCase(path, seed, ImageFormat::Flac, tally));
        ASSERT_EQ(1u, tally.opened) << "every seed opens";
    }
    Tally tally;
    for (uint64_t i = 0; i < run.count; ++i) {
        SeededRandom random(run.seed + i);
        std::vector<uint8_t> bytes = seeds[random.below(static_cast<uint32_t>(seeds.size()))];
        mutate(bytes, random, seeds, MutationKinds::Plain);
        const std::string fault = openCase(path, bytes, ImageFormat::Flac, tally);
        ASSERT_EQ("", fault) << fuzzCase(run.seed + i, bytes);
    }
    report("flac fuzz", run, tally);
}

TEST(ImageReaderFuzz, WavPackFilesOpenOrAreRefusedNamingTheFile) {
    const SeededRun run = imageFuzzRun("wavpack fuzz");
    const ScratchFolder scratch;
    const std::string path = scratch.file("image.wv");
    const std::vector<std::vector<uint8_t>> seeds = wavPackSeeds();
    for (const std::vector<uint8_t>& seed : seeds) {
        Tally tally;
        ASSERT_EQ("", openCase(path, seed, ImageFormat::WavPack, tally));
        ASSERT_EQ(1u, tally.opened) << "every seed opens";
    }
    // The ends are mutated as inputs of their own, spliced with the other seeds' ends.
    std::vector<std::vector<uint8_t>> heads, tails;
    for (const std::vector<uint8_t>& seed : seeds) {
        heads.emplace_back(seed.begin(), seed.begin() + kWavPackEndBytes);
        tails.emplace_back(seed.end() - kWavPackEndBytes, seed.end());
    }
    Tally tally;
    for (uint64_t i = 0; i < run.count; ++i) {
        SeededRandom random(run.seed + i);
        const size_t s = random.below(static_cast<uint32_t>(seeds.size()));
        const bool atStart = random.percent(40);
        std::vector<uint8_t> end = atStart ? heads[s] : tails[s];
        mutate(end, random, atStart ? heads : tails, MutationKinds::Plain);
        const std::vector<uint8_t>& seed = seeds[s];
        std::vector<uint8_t> bytes = atStart ? end : heads[s];
        bytes.insert(bytes.end(), seed.begin() + kWavPackEndBytes, seed.end() - kWavPackEndBytes);
        const std::vector<uint8_t>& last = atStart ? tails[s] : end;
        bytes.insert(bytes.end(), last.begin(), last.end());
        const std::string fault = openCase(path, bytes, ImageFormat::WavPack, tally);
        ASSERT_EQ("", fault) << fuzzCase(run.seed + i, bytes);
    }
    report("wavpack fuzz", run, tally);
}

} // namespace
