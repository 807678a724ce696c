// The image readers on files made by Debian's flac, metaflac and wavpack
// (support/image_fixtures.h): the metadata, the sheet kept in the file and
// the tags that fill its texts, as those programs write them.
#include "sheets/ape_tag.h"
#include "sheets/embedded_sheet.h"
#include "sheets/flac_metadata.h"
#include "sheets/image_tags.h"
#include "sheets/rip_plan.h"
#include "support/image_fixtures.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

// The metadata as the host reads it: a small head first, more when asked.
FlacMetadata flacOf(const std::string& name) {
    const std::vector<uint8_t> file = readFileBytes(imageFixturePath(name));
    FlacMetadata metadata;
    size_t head = file.size() < 64 ? file.size() : 64;
    Outcome read = readFlacMetadata(file.data(), head, file.size(), metadata);
    while (read.ok && metadata.neededBytes != 0) {
        head = static_cast<size_t>(metadata.neededBytes);
        read = readFlacMetadata(file.data(), head, file.size(), metadata);
    }
    EXPECT_TRUE(read.ok) << name << ": " << read.error;
    EXPECT_TRUE(read.warnings.empty()) << name << ": " << read.warningText();
    return metadata;
}

ApeTag apeOf(const std::string& name) {
    const std::vector<uint8_t> file = readFileBytes(imageFixturePath(name));
    ApeTag tag;
    size_t tail = file.size() < 200 ? file.size() : 200;
    Outcome read = readApeTag(file.data() + file.size() - tail, tail, file.size(), tag);
    if (read.ok && tag.neededBytes != 0) {
        tail = static_cast<size_t>(tag.neededBytes);
        read = readApeTag(file.data() + file.size() - tail, tail, file.size(), tag);
    }
    EXPECT_TRUE(read.ok) << name << ": " << read.error;
    EXPECT_TRUE(read.warnings.empty()) << name << ": " << read.warningText();
    return tag;
}

// The sheet a rip of the image alone takes, with the tags' texts filled in.
CueSheet sheetOf(const TagFields& tags, const FlacCueSheet* block, const std::string& name,
                 EmbeddedSheetKind expected) {
    CueSheet sheet;
    EmbeddedSheetKind kind = EmbeddedSheetKind::None;
    const Outcome made = embeddedSheet(tags, block, CueFile{name, "WAVE", 0}, sheet, kind);
    EXPECT_TRUE(made.ok) << name << ": " << made.error;
    EXPECT_EQ(expected, kind) << name;
    fillDiscTexts(imageTagsOf(tags), sheet);
    return sheet;
}

// Each track's first frame once the plan has split the disc.
void expectFixtureDisc(const CueSheet& sheet, uint64_t totalSamples) {
    ASSERT_EQ(kFixtureDiscFrames, totalSamples);
    RipPlan plan;
    const Outcome planned = planRip(sheet, {totalSamples * 4}, plan);
    ASSERT_TRUE(planned.ok) << planned.error;
    ASSERT_EQ(3u, plan.tracks.size());
    for (size_t t = 0; t < 3; ++t) {
        ASSERT_EQ(1u, plan.tracks[t].segments.size());
        EXPECT_EQ(kFixtureTrackStarts[t] * 4, plan.tracks[t].segments[0].firstByte) << t;
        const uint64_t end = t + 1 < 3 ? kFixtureTrackStarts[t + 1] : kFixtureDiscFrames;
        EXPECT_EQ(end - kFixtureTrackStarts[t], plan.tracks[t].frameCount) << t;
    }
    ASSERT_NE(nullptr, sheet.tracks[1].index(0));
    EXPECT_EQ(150u, sheet.tracks[1].index(0)->sector) << "track 2's pregap";
}

TEST(FlacImages, ACueSheetBlockWithTexts) {
    const FlacMetadata metadata = flacOf("block.flac");
    EXPECT_TRUE(metadata.streamInfo.isCdAudio());
    EXPECT_TRUE(metadata.streamInfo.hasMd5());
    EXPECT_TRUE(metadata.hasSeekTable);
    ASSERT_TRUE(metadata.hasCueSheet);
    EXPECT_TRUE(metadata.cueSheet.isCd);
    const CueSheet sheet = sheetOf(metadata.comment.fields, &metadata.cueSheet, "block.flac",
                                   EmbeddedSheetKind::CueSheetBlock);
    expectFixtureDisc(sheet, metadata.streamInfo.totalSamples);
    EXPECT_EQ("Block Band", sheet.performer) << "ALBUMARTIST before ARTIST";
    EXPECT_EQ("Block Album", sheet.title);
    EXPECT_EQ("First", sheet.tracks[0].title);
    EXPECT_EQ("", sheet.tracks[1].title);
    EXPECT_EQ("Guest", sheet.tracks[1].performer);
    EXPECT_EQ("Third", sheet.tracks[2].title);
}

TEST(FlacImages, ASheetInAVorbisComment) {
    const FlacMetadata metadata = flacOf("tagged.flac");
    EXPECT_FALSE(metadata.hasCueSheet);
    const CueSheet sheet =
        sheetOf(metadata.comment.fields, nullptr, "tagged.flac", EmbeddedSheetKind::TagText);
    expectFixtureDisc(sheet, metadata.streamInfo.totalSamples);
    EXPECT_EQ("tagged.flac", sheet.files[0].name);
    EXPECT_EQ("The Band", sheet.performer) << "the sheet's own texts stay";
    EXPECT_EQ("Album", sheet.title);
    EXPECT_EQ("Rock", sheet.genre);
    EXPECT_EQ("1999", sheet.date);
    EXPECT_EQ("2", sheet.discNumber) << "what the sheet does not say, the tags do";
    EXPECT_EQ("One", sheet.tracks[0].title);
    EXPECT_EQ("Two From Tags", sheet.tracks[1].title);
    EXPECT_EQ("Three", sheet.tracks[2].title);
}

TEST(FlacImages, AFileWithoutASheetIsOneTrack) {
    const FlacMetadata metadata = flacOf("plain.flac");
    const CueSheet sheet =
        sheetOf(metadata.comment.fields, nullptr, "plain.flac", EmbeddedSheetKind::None);
    ASSERT_EQ(1u, sheet.tracks.size());
    CueTrack track = sheet.tracks[0];
    fillTrackTexts(imageTagsOf(metadata.comment.fields), track);
    EXPECT_EQ("Only", track.title);
    EXPECT_EQ("Solo", track.performer);
    EXPECT_EQ(44100u, metadata.streamInfo.totalSamples);
}

TEST(FlacImages, OtherFormatsAreToldForWhatTheyAre) {
    const struct {
        const char* name;
        const char* format;
    } cases[] = {
        {"bits24.flac", "24-bit stereo at 44100 Hz"},
        {"mono.flac", "16-bit mono at 44100 Hz"},
        {"rate48.flac", "16-bit stereo at 48000 Hz"},
    };
    for (const auto& c : cases) {
        const FlacMetadata metadata = flacOf(c.name);
        EXPECT_FALSE(metadata.streamInfo.isCdAudio()) << c.name;
        EXPECT_EQ(c.format, metadata.streamInfo.describe()) << c.name;
    }
}

TEST(WavPackImages, AnApeTagWithTheSheetAndTexts) {
    const ApeTag tag = apeOf("disc.wv");
    ASSERT_TRUE(tag.found);
    EXPECT_EQ(2000u, tag.version);
    const CueSheet sheet = sheetOf(tag.items, nullptr, "disc.wv", EmbeddedSheetKind::TagText);
    expectFixtureDisc(sheet, kFixtureDiscFrames);
    EXPECT_EQ("The Band", sheet.performer);
    EXPECT_EQ("1999", sheet.date) << "the sheet's REM DATE before the tag's Year";
    EXPECT_EQ("Two From APE", sheet.tracks[1].title);
    const ImageTags texts = imageTagsOf(tag.items);
    EXPECT_EQ("WV Artist", texts.artist);
    EXPECT_EQ("WV Album", texts.album);
    EXPECT_EQ("2002", texts.date);
    EXPECT_FALSE(apeOf("lossy.wv").found);
}

} // namespace
