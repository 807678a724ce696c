// A seeded mutation fuzzer for the readers of FLAC and WavPack images: the
// FLAC metadata walk with its Vorbis comment and CUESHEET block, the APEv2
// tag, and what is made of them (the sheet kept in the file, split into
// tracks; the tags). It starts from files built block by block and mutates
// them as the other readers' inputs are; every case must give a clear error
// or a result that holds together, and a head or tail that is too short must
// ask for more, never read past it. Inputs end where an unreadable page
// begins. (Decoding the audio is libFLAC's and WavPack's own work.)
//
//   VANTREL_FUZZ_SEED=n   the first seed (case i uses n + i)
//   VANTREL_FUZZ_CASES=n  cases per reader (default 100000; a million for the long run)
#include "reliability/fuzz_inputs.h"
#include "reliability/reliability_options.h"
#include "reliability/sheet_checks.h"
#include "support/flac_builder.h"

#include "sheets/ape_tag.h"
#include "sheets/embedded_sheet.h"
#include "sheets/flac_metadata.h"
#include "sheets/image_tags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kSheet = "PERFORMER \"Band\"\nFILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n"
                           "    INDEX 01 00:00:00\n  TRACK 02 MODE1/2048\n    INDEX 01 00:10:00\n"
                           "  TRACK 03 AUDIO\n    INDEX 00 00:20:00\n    INDEX 01 00:22:00\n";

std::vector<std::vector<uint8_t>> flacSeeds() {
    const std::vector<BuiltCueTrack> tracks = {
        {0, 1, true, {{0, 1}}},       {88200, 2, true, {{0, 0}, {21756, 1}, {44100, 2}}},
        {220500, 3, false, {{0, 1}}}, {264600, 4, true, {{0, 1}}},
        {308700, 170, true, {}},
    };
    const std::vector<uint8_t> audio = {0xFF, 0xF8, 0x69, 0x08, 0x00, 0x11, 0x22};
    std::vector<uint8_t> id3 = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 20};
    id3.resize(10 + 20 + 10, 'i');
    std::vector<uint8_t> withId3 = id3;
    const std::vector<uint8_t> plain =
        FlacBuilder().streamInfo(44100, 2, 16, 44100).vorbisComment({"TITLE=x"}).bytes(audio);
    withId3.insert(withId3.end(), plain.begin(), plain.end());
    return {
        FlacBuilder()
            .streamInfo(44100, 2, 16, 308700)
            .block(3, std::vector<uint8_t>(36, 0))
            .block(5, flacCueSheetBody(tracks))
            .vorbisComment({"ALBUMARTIST=A", "TITLE[2]=Two", "CUE_TRACK04_TITLE=Four"})
            .block(1, std::vector<uint8_t>(64))
            .bytes(audio),
        FlacBuilder()
            .streamInfo(44100, 2, 16, 0)
            .vorbisComment({"ARTIST=B", std::string("CUESHEET=") + kSheet, "DATE=2001"})
            .block(6, std::vector<uint8_t>(90, 7))
            .bytes(audio),
        FlacBuilder()
            .streamInfo(48000, 1, 24, 1)
            .block(5, flacCueSheetBody({{0, 1, true, {{0, 1}}}, {588, 255, true, {}}}, false))
            .bytes(),
        withId3,
    };
}

std::vector<std::vector<uint8_t>> apeSeeds() {
    const std::vector<uint8_t> audio(300, 0x42);
    const auto file = [&](const std::vector<BuiltApeItem>& items, bool header, bool id3v1) {
        std::vector<uint8_t> bytes = audio;
        const std::vector<uint8_t> tag = apeTag(items, header);
        bytes.insert(bytes.end(), tag.begin(), tag.end());
        if (id3v1) {
            bytes.insert(bytes.end(), {'T', 'A', 'G'});
            bytes.resize(bytes.size() + 125, 'z');
        }
        return bytes;
    };
    const std::vector<BuiltApeItem> items = {{"Cuesheet", kSheet},
                                             {"Artist", "WV"},
                                             {"Cover Art (Front)", "\x89PNG\r\n", 2},
                                             {"Title[2]", std::string("Two\0Deux", 8)}};
    return {file(items, true, false), file(items, false, true), file({}, true, true),
            file({{"Year", "1999"}}, false, false)};
}

// ---- what a result must satisfy ----

std::string checkFlac(const Outcome& read, const FlacMetadata& metadata, size_t given,
                      uint64_t fileSize) {
    if (!read.ok)
        return read.error.empty() ? "a refusal without a message" : "";
    if (metadata.neededBytes != 0)
        return metadata.neededBytes > given && metadata.neededBytes <= fileSize
                   ? ""
                   : "asks for " + std::to_string(metadata.neededBytes) + " bytes, given " +
                         std::to_string(given) + " of " + std::to_string(fileSize);
    if (!metadata.signatureFound)
        return "read without a signature";
    // Blocks that are stepped over need not be among the bytes given.
    if (metadata.audioOffset > fileSize)
        return "the audio begins at " + std::to_string(metadata.audioOffset) +
               ", past the end of the file";
    const FlacStreamInfo& info = metadata.streamInfo;
    if (info.sampleRate == 0 || info.bitsPerSample < 4)
        return "read as " + info.describe();
    for (const TagField& field : metadata.comment.fields)
        if (field.name.empty() || field.name.find('=') != std::string::npos)
            return "a comment field named \"" + field.name + "\"";
    return "";
}

// A sheet made from what the file holds: sound, and split into tracks that
// lie inside the decoded image.
std::string checkSheetOfFile(const Outcome& made, const CueSheet& sheet, uint64_t imageBytes,
                             uint64_t& plansMade) {
    std::string fault = checkCue(made, sheet, true);
    if (!fault.empty() || !made.ok)
        return fault;
    if (sheet.files.size() != 1)
        return "a sheet of the file with " + std::to_string(sheet.files.size()) + " files";
    std::vector<bool> read;
    const Outcome readable = filesToRead(sheet, read);
    if (!readable.ok)
        return readable.error.empty() ? "files to read refused without a message" : "";
    RipPlan plan;
    const Outcome planned = planRip(sheet, {imageBytes}, plan);
    plansMade += planned.ok;
    return checkPlan(sheet, read, {imageBytes}, planned.ok, plan, planned.error);
}

std::string checkTags(const ImageTags& tags) {
    for (const auto* texts : {&tags.trackTitles, &tags.trackArtists})
        for (const auto& entry : *texts)
            if (entry.first < 1 || entry.first > 99 || entry.second.empty())
                return "a track text for track " + std::to_string(entry.first);
    return "";
}

std::string checkApe(const Outcome& read, const ApeTag& tag, size_t given, uint64_t fileSize) {
    if (!read.ok)
        return read.error.empty() ? "a refusal without a message" : "";
    if (!tag.found)
        return tag.items.empty() ? "" : "items without a tag";
    if (tag.neededBytes != 0)
        return tag.neededBytes > given && tag.neededBytes <= fileSize
                   ? ""
                   : "asks for " + std::to_string(tag.neededBytes) + " bytes, given " +
                         std::to_string(given) + " of " + std::to_string(fileSize);
    if (tag.offset + 32 > fileSize || fileSize - tag.offset > given)
        return "a tag at " + std::to_string(tag.offset) + " of a file of " +
               std::to_string(fileSize) + " read from its last " + std::to_string(given);
    for (const TagField& item : tag.items)
        if (item.name.empty())
            return "an item without a name";
    return "";
}

// Sometimes only the first (or last) part of the file is at hand, as when the
// host reads a head of a large file.
size_t givenBytes(SeededRandom& random, size_t size) {
    return random.percent(30) ? random.below(static_cast<uint32_t>(size) + 1) : size;
}

TEST(ImageReaderFuzz, FlacMetadataGivesAnErrorOrASoundResult) {
    const SeededRun run = fuzzRun("flac fuzz");
    GuardedArena arena;
    ASSERT_TRUE(arena.usable());
    const std::vector<std::vector<uint8_t>> seeds = flacSeeds();
    for (const std::vector<uint8_t>& file : seeds) {
        FlacMetadata metadata;
        const Outcome read =
            readFlacMetadata(arena.place(file), file.size(), file.size(), metadata);
        ASSERT_TRUE(read.ok && metadata.neededBytes == 0) << read.error;
    }

    uint64_t accepted = 0, sheets = 0, plansMade = 0;
    for (uint64_t i = 0; i < run.count; ++i) {
        SeededRandom random(run.seed + i);
        std::vector<uint8_t> bytes = seeds[random.below(static_cast<uint32_t>(seeds.size()))];
        mutate(bytes, random, seeds, MutationKinds::Plain);
        const size_t given = givenBytes(random, bytes.size());
        const uint8_t* head =
            arena.place(std::vector<uint8_t>(bytes.begin(), bytes.begin() + given));
        FlacMetadata metadata;
        const Outcome read = readFlacMetadata(head, given, bytes.size(), metadata);
        std::string fault = checkFlac(read, metadata, given, bytes.size());
        FlacMetadata again;
        const Outcome repeated = readFlacMetadata(head, given, bytes.size(), again);
        if (fault.empty() && (repeated.ok != read.ok || repeated.error != read.error ||
                              again.audioOffset != metadata.audioOffset))
            fault = "two readings of the same bytes differ";
        if (fault.empty() && read.ok && metadata.neededBytes == 0) {
            ++accepted;
            CueSheet sheet;
            EmbeddedSheetKind kind = EmbeddedSheetKind::None;
            const Outcome made = embeddedSheet(metadata.comment.fields,
                                               metadata.hasCueSheet ? &metadata.cueSheet : nullptr,
                                               CueFile{"image.flac", "FLAC", 0}, sheet, kind);
            sheets += made.ok && kind != EmbeddedSheetKind::None;
            const uint64_t imageBytes = random.percent(20) ? random.below(400000) & ~3u
                                                           : metadata.streamInfo.totalSamples * 4;
            fault = checkSheetOfFile(made, sheet, imageBytes, plansMade);
            if (fault.empty())
                fault = checkTags(imageTagsOf(metadata.comment.fields));
        }
        ASSERT_EQ("", fault) << fuzzCase(run.seed + i, bytes, given);
    }
    std::printf("flac fuzz: %llu cases, %llu read whole (%llu of them with a sheet of their own; "
                "%llu split into tracks), the rest refused with a message or asking for more\n",
                static_cast<unsigned long long>(run.count),
                static_cast<unsigned long long>(accepted), static_cast<unsigned long long>(sheets),
                static_cast<unsigned long long>(plansMade));
}

TEST(ImageReaderFuzz, ApeTagGivesAnErrorOrASoundResult) {
    const SeededRun run = fuzzRun("ape fuzz");
    GuardedArena arena;
    ASSERT_TRUE(arena.usable());
    const std::vector<std::vector<uint8_t>> seeds = apeSeeds();

    uint64_t found = 0, plansMade = 0;
    for (uint64_t i = 0; i < run.count; ++i) {
        SeededRandom random(run.seed + i);
        std::vector<uint8_t> bytes = seeds[random.below(static_cast<uint32_t>(seeds.size()))];
        mutate(bytes, random, seeds, MutationKinds::Plain);
        const size_t given = givenBytes(random, bytes.size());
        const uint8_t* tail = arena.place(std::vector<uint8_t>(bytes.end() - given, bytes.end()));
        ApeTag tag;
        const Outcome read = readApeTag(tail, given, bytes.size(), tag);
        std::string fault = checkApe(read, tag, given, bytes.size());
        if (fault.empty() && read.ok && tag.found && tag.neededBytes == 0) {
            ++found;
            CueSheet sheet;
            EmbeddedSheetKind kind = EmbeddedSheetKind::None;
            const Outcome made =
                embeddedSheet(tag.items, nullptr, CueFile{"image.wv", "WAVE", 0}, sheet, kind);
            fault =
                checkSheetOfFile(made, sheet, random.next() % (400ull << 20) & ~3ull, plansMade);
            if (fault.empty())
                fault = checkTags(imageTagsOf(tag.items));
        }
        ASSERT_EQ("", fault) << fuzzCase(run.seed + i, bytes, given);
    }
    std::printf("ape fuzz: %llu cases, %llu tags read whole (%llu sheets split into tracks)\n",
                static_cast<unsigned long long>(run.count), static_cast<unsigned long long>(found),
                static_cast<unsigned long long>(plansMade));
}

} // namespace
