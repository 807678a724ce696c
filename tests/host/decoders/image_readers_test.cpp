// The image readers on files made by Debian's flac, metaflac and wavpack
// (support/image_fixtures.h), read through the opener by libFLAC and
// libwavpack: the metadata, the sheet kept in the file and the tags that
// fill its texts, as those programs write them; APEv2 tags built byte by
// byte on one of their files.
#include "decoders/flac_metadata_reader.h"
#include "decoders/image_input.h"
#include "sheets/embedded_sheet.h"
#include "sheets/image_tags.h"
#include "sheets/rip_plan.h"
#include "support/flac_builder.h"
#include "support/image_fixtures.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

// The file as rip opens it, which must take it without a word.
ImageInput imageOf(const std::string& path) {
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and cannot
    // stand in a function that gives one back. After a failure the caller still gets `input`, as
    // far as it was filled.
    ImageInput input;
    const Outcome opened = openImageInput(path, input);
    EXPECT_TRUE(opened.ok) << path << ": " << opened.error;
    EXPECT_TRUE(opened.warnings.empty()) << path << ": " << opened.warningText();
    return input;
}

// The metadata of a file the opener refuses for its format.
FlacMetadata flacOf(const std::string& name) {
    StreamFile file;
    EXPECT_TRUE(file.open(imageFixturePath(name))) << file.error();
    FlacMetadata metadata;
    // This calls the metadata reader directly, from byte 0, and so passes by the opener's check
    // for CD audio. A 24-bit or mono file has sound metadata, and the read itself has to succeed.
    const Outcome read = readFlacMetadata(file, 0, metadata);
    EXPECT_TRUE(read.ok) << name << ": " << read.error;
    return metadata;
}

// The sheet a rip of the image alone takes, with the tags' texts filled in.
CueSheet sheetOf(const TagFields& tags, const FlacCueSheet* block, const std::string& name,
                 EmbeddedSheetKind expected) {
    CueSheet sheet;
    EmbeddedSheetKind kind = EmbeddedSheetKind::None;
    const Outcome made = embeddedSheet(tags, block, CueFile{name, "WAVE", 0}, sheet, kind);
    EXPECT_TRUE(made.ok) << name << ": " << made.error;
    EXPECT_EQ(expected, kind) << name;
    // Has to come after the sheet is made: the tags fill only texts still empty, so the sheet's
    // own keep their place.
    fillDiscTexts(imageTagsOf(tags), sheet);
    return sheet;
}

// Each track's first frame once the plan has split the disc.
void expectFixtureDisc(const CueSheet& sheet, uint64_t totalSamples) {
    // An ASSERT that fails here ends this helper only; the test that called it goes on with its
    // own checks.
    ASSERT_EQ(kFixtureDiscFrames, totalSamples);
    RipPlan plan;
    const Outcome planned = planRip(sheet, {totalSamples * 4}, plan);
    ASSERT_TRUE(planned.ok) << planned.error;
    ASSERT_EQ(3u, plan.tracks.size());
    for (size_t t = 0; t < 3; ++t) {
        ASSERT_EQ(1u, plan.tracks[t].segments.size());
        // Segments are placed in bytes of decoded audio, four to a frame, hence the factor;
        // frameCount below is in frames. A track ends where the next one starts and the last at
        // the disc's end, so the three together leave no gap.
        EXPECT_EQ(kFixtureTrackStarts[t] * 4, plan.tracks[t].segments[0].firstByte) << t;
        const uint64_t end = t + 1 < 3 ? kFixtureTrackStarts[t + 1] : kFixtureDiscFrames;
        EXPECT_EQ(end - kFixtureTrackStarts[t], plan.tracks[t].frameCount) << t;
    }
    ASSERT_NE(nullptr, sheet.tracks[1].index(0));
    EXPECT_EQ(150u, sheet.tracks[1].index(0)->sector) << "track 2's pregap";
}

TEST(FlacImages, ACueSheetBlockWithTexts) {
    const ImageInput input = imageOf(imageFixturePath("block.flac"));
    EXPECT_TRUE(input.hasSignature);
    ASSERT_TRUE(input.hasCueSheetBlock);
    EXPECT_TRUE(input.cueSheetBlock.isCd);
    const CueSheet sheet =
        sheetOf(input.tags, &input.cueSheetBlock, "block.flac", EmbeddedSheetKind::CueSheetBlock);
    expectFixtureDisc(sheet, input.frames);
    // A CUESHEET block has no room for texts, so the ones checked here come from the tags. Track 2
    // has a performer but no title tag, and its title stays empty instead of taking the album's.
    EXPECT_EQ("Block Band", sheet.performer) << "ALBUMARTIST before ARTIST";
    EXPECT_EQ("Block Album", sheet.title);
    EXPECT_EQ("First", sheet.tracks[0].title);
    EXPECT_EQ("", sheet.tracks[1].title);
    EXPECT_EQ("Guest", sheet.tracks[1].performer);
    EXPECT_EQ("Third", sheet.tracks[2].title);
}

TEST(FlacImages, ASheetInAVorbisComment) {
    const ImageInput input = imageOf(imageFixturePath("tagged.flac"));
    EXPECT_FALSE(input.hasCueSheetBlock);
    const CueSheet sheet = sheetOf(input.tags, nullptr, "tagged.flac", EmbeddedSheetKind::TagText);
    expectFixtureDisc(sheet, input.frames);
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
    const ImageInput input = imageOf(imageFixturePath("plain.flac"));
    const CueSheet sheet = sheetOf(input.tags, nullptr, "plain.flac", EmbeddedSheetKind::None);
    ASSERT_EQ(1u, sheet.tracks.size());
    // A copy, as the sheet is const and fillTrackTexts writes into the track it is given.
    CueTrack track = sheet.tracks[0];
    fillTrackTexts(imageTagsOf(input.tags), track);
    EXPECT_EQ("Only", track.title);
    EXPECT_EQ("Solo", track.performer);
    EXPECT_EQ(44100u, input.frames);
    EXPECT_TRUE(input.pictures.empty());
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
    const ImageInput input = imageOf(imageFixturePath("disc.wv"));
    const CueSheet sheet = sheetOf(input.tags, nullptr, "disc.wv", EmbeddedSheetKind::TagText);
    expectFixtureDisc(sheet, input.frames);
    EXPECT_EQ("The Band", sheet.performer);
    // The tag's own year is 2002, seen further down in `texts.date`. Having two different years is
    // what shows that the sheet's wins.
    EXPECT_EQ("1999", sheet.date) << "the sheet's REM DATE before the tag's Year";
    EXPECT_EQ("Two From APE", sheet.tracks[1].title);
    const ImageTags texts = imageTagsOf(input.tags);
    EXPECT_EQ("WV Artist", texts.artist);
    EXPECT_EQ("WV Album", texts.album);
    EXPECT_EQ("2002", texts.date);
    EXPECT_TRUE(imageOf(imageFixturePath("single.wv")).tags.empty());
}

// single.wv with `tail` appended, opened as rip opens it.
ImageInput withTail(const std::vector<uint8_t>& tail) {
    const ScratchFolder scratch;
    std::vector<uint8_t> bytes = readFileBytes(imageFixturePath("single.wv"));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const std::string path = scratch.file("tagged.wv");
    writeFileBytes(path, bytes);
    // imageOf also expects no warnings, so the tests that append damaged tags require them to be
    // passed over silently. It is called while `scratch` still exists, as the file is in its
    // folder.
    return imageOf(path);
}

std::vector<uint8_t> id3v1Tag(const std::string& title) {
    // An ID3v1 tag is 128 bytes, with the title right after "TAG". The copy does not check its
    // length; a title over 30 characters would run into the next field.
    std::vector<uint8_t> tag(128, 0);
    const std::string start = "TAG" + title;
    std::copy(start.begin(), start.end(), tag.begin());
    return tag;
}

TEST(WavPackImages, TextItemsOfAnApeTagAtTheEndOrBeforeAnId3v1Tag) {
    // The lengths are given because a zero byte would otherwise end the string: "One\0Two" is
    // seven bytes and holds two values. The third member, 2, marks the cover as binary. The 200
    // spaces must come back too, since the value is compared whole.
    const std::vector<BuiltApeItem> items = {{"Cuesheet", "FILE a WAVE\n" + std::string(200, ' ')},
                                             {"Cover Art (Front)", std::string("jpg\0\xFF", 5), 2},
                                             {"Artist", std::string("One\0Two", 7)}};
    for (bool header : {true, false})
        for (bool id3v1 : {false, true}) {
            std::vector<uint8_t> tail = apeTag(items, header);
            if (id3v1) {
                const std::vector<uint8_t> tag = id3v1Tag("Not an item");
                tail.insert(tail.end(), tag.begin(), tag.end());
            }
            const ImageInput input = withTail(tail);
            ASSERT_EQ(2u, input.tags.size())
                << "header " << header << ", ID3v1 " << id3v1 << ": the binary item is left out";
            EXPECT_EQ("Cuesheet", input.tags[0].name);
            EXPECT_EQ(items[0].value, input.tags[0].value);
            EXPECT_EQ("Artist", input.tags[1].name);
            EXPECT_EQ("One", input.tags[1].value) << "of several values the first";
        }
    EXPECT_TRUE(withTail(id3v1Tag("Title")).tags.empty()) << "an ID3v1 tag alone gives no items";
}

TEST(WavPackImages, ADamagedApeTagGivesTheItemsLibwavpackCanRead) {
    std::vector<uint8_t> tooLarge = apeTag({{"Artist", "A"}}, false);
    // Without a header the tag's last 32 bytes are its footer. Byte 15 there is the highest of the
    // size, low byte first, so 0x10 adds 16 * 16777216 = 268435456 bytes.
    tooLarge[tooLarge.size() - 32 + 15] = 0x10; // a size far past the start of the file
    EXPECT_TRUE(withTail(tooLarge).tags.empty());

    std::vector<uint8_t> cut = apeTag({{"Artist", "A"}, {"Album", "B"}}, false);
    // Byte 16 of the footer is the lowest of the item count. With only two items present, the
    // reader comes to the end of the items while looking for a third.
    cut[cut.size() - 32 + 16] = 3; // counts three items
    const ImageInput input = withTail(cut);
    ASSERT_EQ(2u, input.tags.size()) << "the items before the break are kept";
    EXPECT_EQ("B", input.tags[1].value);
}

} // namespace
