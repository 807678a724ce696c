// The readers of FLAC and WavPack images' metadata and tags on files built
// byte by byte: the block walk, the CUESHEET block and a sheet's text turned
// into the sheet the rip plan splits, the tags that fill its texts, APEv2;
// and the MD5 their audio signatures are.
// (image_readers_test reads files made by the real programs.)
#include "sheets/ape_tag.h"
#include "sheets/embedded_sheet.h"
#include "sheets/flac_metadata.h"
#include "sheets/image_tags.h"
#include "decoders/md5.h"
#include "sheets/rip_plan.h"
#include "support/flac_builder.h"
#include "support/hex_text.h"

#include <gtest/gtest.h>

namespace {

const std::vector<BuiltCueTrack> kThreeTracks = {
    {0, 1, true, {{0, 1}}},
    {88200, 2, true, {{0, 0}, {21756, 1}}},
    {220500, 3, true, {{0, 1}}},
    {308700, 170, true, {}},
};

std::vector<uint8_t> fullFlac() {
    return FlacBuilder()
        .streamInfo(44100, 2, 16, 308700)
        .block(1, std::vector<uint8_t>(100))
        .vorbisComment({"ARTIST=Band", "novalue", "TITLE[2]=Two"})
        .block(3, std::vector<uint8_t>(18))
        .block(5, flacCueSheetBody(kThreeTracks))
        .bytes({0xFF, 0xF8, 1, 2, 3});
}

Outcome readAll(const std::vector<uint8_t>& file, FlacMetadata& metadata) {
    return readFlacMetadata(file.data(), file.size(), file.size(), metadata);
}

TEST(FlacMetadata, ReadsTheBlocksItNeedsAndWhereTheAudioBegins) {
    const std::vector<uint8_t> file = fullFlac();
    FlacMetadata metadata;
    const Outcome read = readAll(file, metadata);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(0u, metadata.neededBytes);
    EXPECT_TRUE(metadata.streamInfo.isCdAudio());
    EXPECT_EQ(308700u, metadata.streamInfo.totalSamples);
    EXPECT_TRUE(metadata.streamInfo.hasMd5());
    EXPECT_TRUE(metadata.hasSeekTable);
    ASSERT_TRUE(metadata.hasComment);
    ASSERT_EQ(2u, metadata.comment.fields.size()) << "a field without '=' is left out";
    EXPECT_EQ("ARTIST", metadata.comment.fields[0].name);
    EXPECT_EQ("Two", metadata.comment.fields[1].value);
    ASSERT_TRUE(metadata.hasCueSheet);
    ASSERT_EQ(4u, metadata.cueSheet.tracks.size());
    EXPECT_EQ(21756u, metadata.cueSheet.tracks[1].indexes[1].offset);
    EXPECT_EQ(file.size() - 5, metadata.audioOffset);
}

TEST(FlacMetadata, AHeadThatEndsInsideTheMetadataAsksForMore) {
    const std::vector<uint8_t> file = fullFlac();
    FlacMetadata whole;
    ASSERT_TRUE(readAll(file, whole).ok);
    for (size_t size = 0; size <= file.size(); ++size) {
        FlacMetadata metadata;
        Outcome read = readFlacMetadata(file.data(), size, file.size(), metadata);
        int rounds = 0;
        while (read.ok && metadata.neededBytes != 0) {
            ASSERT_GT(metadata.neededBytes, size) << "head of " << size;
            ASSERT_LE(metadata.neededBytes, file.size()) << "head of " << size;
            const size_t more = static_cast<size_t>(metadata.neededBytes);
            read = readFlacMetadata(file.data(), more, file.size(), metadata);
            ASSERT_LT(++rounds, 10);
        }
        ASSERT_TRUE(read.ok) << "head of " << size << ": " << read.error;
        EXPECT_EQ(whole.audioOffset, metadata.audioOffset) << "head of " << size;
        EXPECT_EQ(whole.comment.fields.size(), metadata.comment.fields.size());
    }
}

TEST(FlacMetadata, StepsOverAnId3v2TagBeforeTheSignature) {
    std::vector<uint8_t> file = {'I', 'D', '3', 3, 0, 0, 0, 0, 1, 0}; // 128 bytes of tag
    file.resize(10 + 128, 0);
    const std::vector<uint8_t> flac = fullFlac();
    file.insert(file.end(), flac.begin(), flac.end());
    FlacMetadata metadata;
    const Outcome read = readAll(file, metadata);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(138u, metadata.signatureOffset);
    EXPECT_EQ(file.size() - 5, metadata.audioOffset);
}

TEST(FlacMetadata, RefusesMetadataThatCannotBeTrusted) {
    const std::vector<uint8_t> info34 = FlacBuilder().streamInfo(44100, 2, 16, 1).bytes();
    const std::vector<uint8_t> info(info34.begin() + 8, info34.end()); // the 34-byte body
    std::vector<uint8_t> rateZero = info;
    rateZero[10] = rateZero[11] = 0;
    rateZero[12] &= 0x0F;
    std::vector<uint8_t> cutCueSheet = flacCueSheetBody(kThreeTracks);
    cutCueSheet.resize(cutCueSheet.size() - 1);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* errorPart;
    } cases[] = {
        {"a WAV file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "\"fLaC\""},
        {"the signature alone", {'f', 'L', 'a', 'C'}, "ends inside its metadata, at byte 4"},
        {"PADDING first", FlacBuilder().block(1, {0, 0}).block(0, info).bytes(),
         "first metadata block is not STREAMINFO"},
        {"a short STREAMINFO", FlacBuilder().block(0, {info.begin(), info.end() - 1}).bytes(),
         "33 bytes long instead of 34"},
        {"two STREAMINFO", FlacBuilder().block(0, info).block(0, info).bytes(),
         "block at byte 42 is a second STREAMINFO"},
        {"a rate of 0", FlacBuilder().block(0, rateZero).bytes(), "sample rate of 0"},
        {"a block past the end", FlacBuilder().block(0, info).block(1, {0}, 500).bytes(),
         "block at byte 42 runs past the end of the file"},
        {"type 127", FlacBuilder().block(0, info).block(127, {}).bytes(), "invalid type 127"},
        {"two VORBIS_COMMENT",
         FlacBuilder().block(0, info).vorbisComment({}).vorbisComment({}).bytes(),
         "second VORBIS_COMMENT"},
        {"a cut CUESHEET", FlacBuilder().block(0, info).block(5, cutCueSheet).bytes(),
         "CUESHEET block ends inside its track 4 of 4"},
        {"a vendor text past its block",
         FlacBuilder().block(0, info).block(4, {9, 0, 0, 0, 'a'}).bytes(),
         "VORBIS_COMMENT block ends inside its vendor text"},
        {"an ID3v2 tag alone", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, "only an ID3v2 tag"},
    };
    for (const auto& c : cases) {
        FlacMetadata metadata;
        const Outcome read = readAll(c.file, metadata);
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_NE(std::string::npos, read.error.find(c.errorPart))
            << c.what << ": the error was \"" << read.error << "\"";
    }
}

TEST(FlacMetadata, ACommentFieldPastItsBlockKeepsTheFieldsBefore) {
    std::vector<uint8_t> body = {1,   0, 0, 0, 'v', 3,   0,   0,   0,   // vendor, 3 fields
                                 5,   0, 0, 0, 'A', '=', 'a', 'b', 'c', // A=abc
                                 200, 0, 0, 0, 'B', '='};               // runs past
    const std::vector<uint8_t> file =
        FlacBuilder().streamInfo(44100, 2, 16, 0).block(4, body).bytes();
    FlacMetadata metadata;
    const Outcome read = readAll(file, metadata);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(1u, metadata.comment.fields.size());
    EXPECT_EQ("abc", metadata.comment.fields[0].value);
    EXPECT_EQ("its VORBIS_COMMENT block ends inside its field 2 of 3; the fields from there on are "
              "not read",
              read.warningText());
}

TEST(FlacMetadata, DescribesTheFormatsItIsNot) {
    FlacStreamInfo info;
    info.bitsPerSample = 24, info.channels = 1, info.sampleRate = 48000;
    EXPECT_EQ("24-bit mono at 48000 Hz", info.describe());
    info.bitsPerSample = 16, info.channels = 6, info.sampleRate = 44100;
    EXPECT_EQ("16-bit 6-channel at 44100 Hz", info.describe());
    EXPECT_FALSE(info.isCdAudio());
}

// --- sheets kept in the file ---

const CueFile kContainer = {"Album.flac", "FLAC", 0};

FlacCueSheet cueSheetOf(const std::vector<BuiltCueTrack>& tracks, bool isCd = true) {
    const std::vector<uint8_t> body = flacCueSheetBody(tracks, isCd);
    FlacCueSheet sheet;
    EXPECT_TRUE(parseFlacCueSheetBlock(body.data(), body.size(), sheet).ok);
    return sheet;
}

TEST(EmbeddedSheet, ACueSheetBlockBecomesTracksOfTheFileInCdSectors) {
    std::vector<BuiltCueTrack> tracks = kThreeTracks;
    tracks.insert(tracks.end() - 1, BuiltCueTrack{264600, 4, false, {{0, 1}}});
    CueSheet sheet;
    const Outcome made = sheetFromFlacCueSheet(cueSheetOf(tracks), kContainer, sheet);
    ASSERT_TRUE(made.ok) << made.error;
    ASSERT_EQ(1u, sheet.files.size());
    EXPECT_EQ("Album.flac", sheet.files[0].name);
    ASSERT_EQ(4u, sheet.tracks.size());
    EXPECT_EQ(150u, sheet.tracks[1].index(0)->sector);
    EXPECT_EQ(150u + 37, sheet.tracks[1].index(1)->sector);
    EXPECT_EQ(375u, sheet.tracks[2].index(1)->sector);
    EXPECT_FALSE(sheet.tracks[3].audio);
    EXPECT_EQ(2352u, sheet.tracks[3].sectorBytes) << "a data track's sectors are samples too";
    EXPECT_TRUE(sheet.textIsUtf8());

    RipPlan plan;
    const Outcome planned = planRip(sheet, {308700 * 4}, plan);
    ASSERT_TRUE(planned.ok) << planned.error;
    ASSERT_EQ(3u, plan.tracks.size());
    EXPECT_EQ(88200u + 21756, plan.tracks[0].frameCount) << "the pregap stays with track 1";
    EXPECT_EQ(220500u - 88200 - 21756, plan.tracks[1].frameCount);
    EXPECT_EQ(264600u - 220500, plan.tracks[2].frameCount) << "up to the data track";
}

TEST(EmbeddedSheet, RefusesCueSheetBlocksThatLeaveATrackInDoubt) {
    const auto with = [](size_t t, BuiltCueTrack track) {
        std::vector<BuiltCueTrack> tracks = kThreeTracks;
        tracks[t] = track;
        return tracks;
    };
    const auto notCd = [](std::vector<BuiltCueTrack> tracks) {
        tracks.back().number = 255;
        return tracks;
    };
    const struct {
        const char* what;
        std::vector<BuiltCueTrack> tracks;
        bool isCd;
        const char* errorPart;
    } cases[] = {
        {"no lead-out",
         {kThreeTracks.begin(), kThreeTracks.end() - 1},
         true,
         "lead-out track (number 170)"},
        {"a CD lead-out in another", kThreeTracks, false, "(number 255)"},
        {"the lead-out alone", {kThreeTracks.back()}, true, "no tracks but the lead-out"},
        {"track 0", with(0, {0, 0, true, {{0, 1}}}), true, "track 1 has the number 0"},
        {"numbers down", with(2, {220500, 2, true, {{0, 1}}}), true, "track 3 has the number 2"},
        {"starts down", with(2, {44100, 3, true, {{0, 1}}}), true,
         "track 3 starts before the track before it"},
        {"no index 1", with(2, {220500, 3, true, {{0, 0}}}), true, "track 3 has no index point 1"},
        {"indexes down", with(1, {88200, 2, true, {{588, 0}, {0, 1}}}), true,
         "track 2's index point 1 is out of order"},
        {"off a sector", notCd(with(1, {88200, 2, true, {{0, 0}, {21757, 1}}})), false,
         "lies at sample 109957, which is no whole CD sector"},
    };
    for (const auto& c : cases) {
        CueSheet sheet;
        const Outcome made = sheetFromFlacCueSheet(cueSheetOf(c.tracks, c.isCd), kContainer, sheet);
        EXPECT_FALSE(made.ok) << c.what;
        EXPECT_NE(std::string::npos, made.error.find(c.errorPart))
            << c.what << ": the error was \"" << made.error << "\"";
    }
}

TEST(EmbeddedSheet, ASheetInTheTagsDescribesTheFileItIsIn) {
    CueSheet sheet;
    const Outcome made = sheetFromEmbeddedText(
        "TITLE \"Caf\xC3\xA9\"\nFILE \"rip.wav\" WAVE\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n"
        "TRACK 2 MODE1/2048\nINDEX 1 1:0:0\nTRACK 3 AUDIO\nINDEX 1 2:0:0\n",
        kContainer, sheet);
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_EQ("Album.flac", sheet.files[0].name);
    EXPECT_EQ("FLAC", sheet.files[0].type);
    EXPECT_EQ(2352u, sheet.tracks[1].sectorBytes) << "a decoded image has samples in every sector";
    EXPECT_TRUE(sheet.textIsUtf8());

    const Outcome twoFiles = sheetFromEmbeddedText(
        "FILE a.wav WAVE\nTRACK 1 AUDIO\nINDEX 1 0:0:0\nFILE b.wav WAVE\nTRACK 2 AUDIO\n"
        "INDEX 1 0:0:0\n",
        kContainer, sheet);
    EXPECT_FALSE(twoFiles.ok);
    EXPECT_NE(std::string::npos, twoFiles.error.find("names 2 files")) << twoFiles.error;
    const Outcome broken =
        sheetFromEmbeddedText("FILE a.wav WAVE\nTRACK 1 AUDIO\n", kContainer, sheet);
    EXPECT_NE(std::string::npos, broken.error.find("embedded cue sheet cannot be read: line 2"))
        << broken.error;
}

TEST(EmbeddedSheet, TheTagsSheetComesFirstThenTheBlockThenOneTrack) {
    const FlacCueSheet block = cueSheetOf(kThreeTracks);
    CueSheet sheet;
    EmbeddedSheetKind kind = EmbeddedSheetKind::None;
    const TagFields withSheet = {{"cuesheet", "FILE x WAVE\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n"}};
    ASSERT_TRUE(embeddedSheet(withSheet, &block, kContainer, sheet, kind).ok);
    EXPECT_EQ(EmbeddedSheetKind::TagText, kind);
    EXPECT_EQ(1u, sheet.tracks.size());
    ASSERT_TRUE(embeddedSheet({}, &block, kContainer, sheet, kind).ok);
    EXPECT_EQ(EmbeddedSheetKind::CueSheetBlock, kind);
    EXPECT_EQ(3u, sheet.tracks.size());
    ASSERT_TRUE(embeddedSheet({{"TITLE", "x"}}, nullptr, kContainer, sheet, kind).ok);
    EXPECT_EQ(EmbeddedSheetKind::None, kind);
    ASSERT_EQ(1u, sheet.tracks.size());
    EXPECT_EQ(0u, sheet.tracks[0].index(1)->sector);
    RipPlan plan;
    ASSERT_TRUE(planRip(sheet, {4 * 1000}, plan).ok);
    EXPECT_EQ(1000u, plan.tracks[0].frameCount);
}

// --- tags ---

TEST(ImageTags, NamesAsConvertersWriteThem) {
    const ImageTags tags = imageTagsOf({
        {"Artist", "Track Artist"},
        {"ALBUM ARTIST", "The Band"},
        {"album", "Album"},
        {"YEAR", "1998"},
        {"Date", "1999-04-01"},
        {"DISC", "2"},
        {"GENRE", ""},
        {"GENRE", "Rock"},
        {"GENRE", "Pop"},
        {"TITLE[1]", "One"},
        {"title[02]", "Two"},
        {"CUE_TRACK03_TITLE", "Three"},
        {"cue_track3_title", "Not Three"},
        {"CUE_TRACK04_PERFORMER", "Guest"},
        {"ARTIST[5]", "Other"},
        {"TITLE[0]", "none"},
        {"TITLE[100]", "none"},
        {"TITLE[x]", "none"},
        {"CUE_TRACK_TITLE", "none"},
    });
    EXPECT_EQ("The Band", tags.albumArtist);
    EXPECT_EQ("Track Artist", tags.artist);
    EXPECT_EQ("Album", tags.album);
    EXPECT_EQ("1999-04-01", tags.date) << "DATE before YEAR";
    EXPECT_EQ("2", tags.disc);
    EXPECT_EQ("Rock", tags.genre) << "the first that says something";
    const std::map<int, std::string> titles = {{1, "One"}, {2, "Two"}, {3, "Three"}};
    EXPECT_EQ(titles, tags.trackTitles);
    const std::map<int, std::string> artists = {{4, "Guest"}, {5, "Other"}};
    EXPECT_EQ(artists, tags.trackArtists);
}

TEST(ImageTags, FillOnlyWhatTheSheetLeavesEmpty) {
    CueSheet sheet;
    ASSERT_TRUE(parseCueSheet("PERFORMER \"Sheet Band\"\nFILE a.wav WAVE\nTRACK 1 AUDIO\n"
                              "TITLE \"Sheet One\"\nINDEX 1 0:0:0\nTRACK 2 AUDIO\nINDEX 1 1:0:0\n",
                              sheet)
                    .ok);
    ImageTags tags = imageTagsOf({{"ARTIST", "Tag Band"},
                                  {"ALBUM", "Tag Album"},
                                  {"TITLE[1]", "Tag One"},
                                  {"TITLE[2]", "Tag Two"},
                                  {"ARTIST[2]", "Guest"},
                                  {"DATE", "2001"}});
    fillDiscTexts(tags, sheet);
    EXPECT_EQ("Sheet Band", sheet.performer);
    EXPECT_EQ("Tag Album", sheet.title);
    EXPECT_EQ("2001", sheet.date);
    EXPECT_EQ("Sheet One", sheet.tracks[0].title);
    EXPECT_EQ("Tag Two", sheet.tracks[1].title);
    EXPECT_EQ("Guest", sheet.tracks[1].performer);

    CueTrack own;
    fillTrackTexts(imageTagsOf({{"TITLE", "Solo"}, {"ARTIST", "Player"}}), own);
    EXPECT_EQ("Solo", own.title);
    EXPECT_EQ("Player", own.performer);
}

// --- APEv2 ---

Outcome readApe(const std::vector<uint8_t>& file, ApeTag& tag, size_t tail = SIZE_MAX) {
    const size_t size = tail < file.size() ? tail : file.size();
    return readApeTag(file.data() + file.size() - size, size, file.size(), tag);
}

TEST(ApeTag, ReadsTextItemsAtTheEndOrBeforeAnId3v1Tag) {
    const std::vector<BuiltApeItem> items = {{"Cuesheet", "FILE a WAVE\n" + std::string(200, ' ')},
                                             {"Cover Art (Front)", std::string("jpg\0\xFF", 5), 2},
                                             {"Artist", std::string("One\0Two", 7)}};
    for (bool header : {true, false})
        for (bool id3v1 : {false, true}) {
            std::vector<uint8_t> file(1000, 0x55);
            const std::vector<uint8_t> tag = apeTag(items, header);
            file.insert(file.end(), tag.begin(), tag.end());
            if (id3v1) {
                file.insert(file.end(), {'T', 'A', 'G'});
                file.resize(file.size() + 125, 0);
            }
            ApeTag read;
            const Outcome outcome = readApe(file, read);
            ASSERT_TRUE(outcome.ok) << outcome.error;
            ASSERT_TRUE(read.found) << "header " << header << ", ID3v1 " << id3v1;
            EXPECT_EQ(1000u, read.offset);
            ASSERT_EQ(2u, read.items.size()) << "the binary item is left out";
            EXPECT_EQ("Cuesheet", read.items[0].name);
            EXPECT_EQ("One", read.items[1].value) << "of several values the first";

            ApeTag shortTail;
            ASSERT_TRUE(readApe(file, shortTail, 200).ok);
            EXPECT_EQ(file.size() - 1000, shortTail.neededBytes);
        }
}

TEST(ApeTag, FilesWithoutOneAndBrokenOnes) {
    ApeTag tag;
    EXPECT_TRUE(readApe(std::vector<uint8_t>(500, 'A'), tag).ok);
    EXPECT_FALSE(tag.found);
    EXPECT_TRUE(readApe({}, tag).ok);

    std::vector<uint8_t> tooLarge(100, 0);
    std::vector<uint8_t> footer = apeTag({}, false);
    footer[12] = 0xFF; // a size far past the start of the file
    tooLarge.insert(tooLarge.end(), footer.begin(), footer.end());
    const Outcome large = readApe(tooLarge, tag);
    EXPECT_FALSE(large.ok);
    EXPECT_NE(std::string::npos, large.error.find("does not fit")) << large.error;

    std::vector<uint8_t> cut = apeTag({{"Artist", "A"}, {"Album", "B"}}, false);
    cut[cut.size() - 32 + 16] = 3; // counts three items
    const Outcome short3 = readApe(cut, tag);
    ASSERT_TRUE(short3.ok) << short3.error;
    EXPECT_EQ(2u, tag.items.size());
    EXPECT_EQ("its APEv2 tag ends inside its item 3 of 3; the items from there on are not read",
              short3.warningText());
}

// --- MD5 ---

TEST(Md5, TheReferenceSuiteInPiecesOfAnySize) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {[] {
             std::string text;
             for (int i = 0; i < 8; ++i)
                 text += "1234567890";
             return text;
         }(),
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        for (size_t piece : {size_t{1}, size_t{3}, size_t{63}, size_t{64}, size_t{1000}}) {
            Md5 md5;
            for (size_t at = 0; at < c.text.size(); at += piece)
                md5.add(reinterpret_cast<const uint8_t*>(c.text.data()) + at,
                        std::min(piece, c.text.size() - at));
            const Md5Digest digest = md5.finish();
            EXPECT_EQ(c.digest, hex(digest.data(), digest.size()))
                << "\"" << c.text << "\" in pieces of " << piece;
        }
}

} // namespace
