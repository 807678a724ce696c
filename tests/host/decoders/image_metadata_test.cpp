// The opener of FLAC images on files built byte by byte, their metadata read
// by libFLAC: the blocks taken and the ones refused, saying where; the
// CUESHEET block and a sheet's text turned into the sheet the rip plan
// splits, and the tags that fill its texts (pure, on plain structures); and
// the MD5 their audio signatures are.
// (image_readers_test reads files made by the real programs.)
#include "decoders/flac_metadata_reader.h"
#include "decoders/image_input.h"
#include "decoders/md5.h"
#include "sheets/embedded_sheet.h"
#include "sheets/image_tags.h"
#include "sheets/rip_plan.h"
#include "support/flac_builder.h"
#include "support/hex_text.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

// The offsets are samples at 588 to a CD sector, so each is a multiple of 588 here: 88200 is
// sector 150 and 220500 is sector 375. An index offset counts from its own track's start, not the
// file's: track 2's index 1 lies at 88200 + 21756 = 109956, sector 187. The last entry is the
// lead-out, number 170 on a CD; it has no index points and its offset is the disc's length.
const std::vector<BuiltCueTrack> kThreeTracks = {
    {0, 1, true, {{0, 1}}},
    {88200, 2, true, {{0, 0}, {21756, 1}}},
    {220500, 3, true, {{0, 1}}},
    {308700, 170, true, {}},
};

// It holds a zero byte, so a reader that took the picture's data for a C string would lose the end
// of it.
const std::vector<uint8_t> kCover = {0x89, 'P', 'N', 'G', 0, 1, 2};

std::vector<uint8_t> fullFlac() {
    std::vector<BuiltCueTrack> tracks = kThreeTracks;
    // The data track goes in before the lead-out, which has to stay last. It starts at sector 450
    // (264600 / 588) and so ends track 3 there.
    tracks.insert(tracks.end() - 1, BuiltCueTrack{264600, 4, false, {{0, 1}}});
    // Blocks the opener has no use for (PADDING, SEEKTABLE, APPLICATION) stand between those it
    // takes, so stepping over a block by its length is tested too. The last five bytes stand for
    // the start of the audio; EveryCutOfAFileIsRefusedOrReadWhole counts on there being five.
    return FlacBuilder()
        .streamInfo(44100, 2, 16, 308700)
        .block(1, std::vector<uint8_t>(100))
        .vorbisComment({"ARTIST=Band", "novalue", "=nameless", "TITLE[2]=Two"})
        .block(3, std::vector<uint8_t>(18))
        .block(5, flacCueSheetBody(tracks, true, "0123456789012"))
        .picture(3, "image/png", "Front", kCover)
        .block(2, {'a', 'p', 'p', 'l', 1, 2})
        .bytes({0xFF, 0xF8, 1, 2, 3});
}

// A refusal still leaves things to check in `input`, above all the format recognised, so the two
// are returned together.
struct Opened {
    Outcome outcome;
    ImageInput input;
};

// The bytes as a file of the scratch folder, opened as rip opens an image.
Opened openBuilt(const std::vector<uint8_t>& bytes) {
    const ScratchFolder scratch;
    const std::string path = scratch.file("built.flac");
    writeFileBytes(path, bytes);
    Opened opened;
    opened.outcome = openImageInput(path, opened.input);
    return opened;
}

TEST(FlacMetadata, LibFlacGivesTheBlocksTheOpenerTakes) {
    const Opened opened = openBuilt(fullFlac());
    ASSERT_TRUE(opened.outcome.ok) << opened.outcome.error;
    EXPECT_TRUE(opened.outcome.warnings.empty()) << opened.outcome.warningText();
    const ImageInput& input = opened.input;
    EXPECT_EQ(ImageFormat::Flac, input.format);
    // The count comes from STREAMINFO and equals the lead-out's offset in the cue sheet, which
    // lets the rip plan made from the same file reach exactly to its end.
    EXPECT_EQ(308700u, input.frames);
    EXPECT_TRUE(input.hasSignature);
    ASSERT_EQ(2u, input.tags.size()) << "a field without '=' or a name is left out";
    EXPECT_EQ("ARTIST", input.tags[0].name);
    EXPECT_EQ("Two", input.tags[1].value);
    ASSERT_TRUE(input.hasCueSheetBlock);
    const FlacCueSheet& sheet = input.cueSheetBlock;
    EXPECT_TRUE(sheet.isCd);
    EXPECT_EQ("0123456789012", sheet.catalog);
    // The builder's own lead-in, as fullFlac passes none: 88200 samples are two seconds, or 150
    // sectors.
    EXPECT_EQ(88200u, sheet.leadInSamples);
    // Three audio tracks, the data track and the lead-out: the block is handed on as it stands,
    // and sheetFromFlacCueSheet later drops the lead-out from the tracks.
    ASSERT_EQ(5u, sheet.tracks.size());
    EXPECT_EQ(88200u, sheet.tracks[1].offset);
    ASSERT_EQ(2u, sheet.tracks[1].indexes.size());
    // Still relative to the track, as the block stores it. The sum with the track's offset is made
    // when the sheet is built.
    EXPECT_EQ(21756u, sheet.tracks[1].indexes[1].offset);
    EXPECT_EQ(1, sheet.tracks[1].indexes[1].number);
    EXPECT_FALSE(sheet.tracks[3].audio);
    EXPECT_EQ(170, sheet.tracks[4].number);
    ASSERT_EQ(1u, input.pictures.size());
    EXPECT_EQ(3u, input.pictures[0].type);
    EXPECT_EQ("image/png", input.pictures[0].mimeType);
    EXPECT_EQ("Front", input.pictures[0].description);
    EXPECT_EQ(kCover, input.pictures[0].data);
}

// Of any size (more than a first read would take); libFLAC looks for the
// signature right after the tag's size, so a tag with a footer is refused.
TEST(FlacMetadata, StepsOverAnId3v2TagBeforeTheSignature) {
    const std::vector<uint8_t> flac = fullFlac();
    for (const bool footer : {false, true}) {
        // The tag's size is held in four bytes of seven bits each: 6 * 16384 + 13 * 128 + 32 =
        // 100000. It leaves out the ten header bytes.
        std::vector<uint8_t> file = {'I', 'D', '3', 4, 0, 0, 0, 6, 0x0D, 0x20}; // 100000 bytes
        // Byte 5 holds the tag's flags, and 0x10 says that a ten-byte footer follows the tag's
        // body.
        file[5] = footer ? 0x10 : 0;
        // The size field does not count the footer, so the signature moves from byte 100010 to
        // byte 100020. A reader that goes by the size alone finds filler where it looks for
        // "fLaC".
        file.resize(10 + 100000 + (footer ? 10 : 0), 'i');
        file.insert(file.end(), flac.begin(), flac.end());
        const Opened opened = openBuilt(file);
        EXPECT_EQ(ImageFormat::Flac, opened.input.format);
        if (footer) {
            EXPECT_FALSE(opened.outcome.ok);
            EXPECT_NE(std::string::npos,
                      opened.outcome.error.find(
                          "its ID3v2 tag is not followed by the FLAC signature \"fLaC\""))
                << opened.outcome.error;
            // The checks below need a file that opened; the one with a footer is done once its
            // refusal is seen.
            continue;
        }
        ASSERT_TRUE(opened.outcome.ok) << opened.outcome.error;
        EXPECT_EQ(308700u, opened.input.frames);
        EXPECT_EQ(2u, opened.input.tags.size());
    }
}

TEST(FlacMetadata, RefusesMetadataThatCannotBeTrustedSayingWhere) {
    const std::vector<uint8_t> info34 = FlacBuilder().streamInfo(44100, 2, 16, 1).bytes();
    // Eight bytes come before the body: four of signature and four of block header. The bare body
    // lets the cases below spoil single fields and put the block in odd places.
    const std::vector<uint8_t> info(info34.begin() + 8, info34.end()); // the 34-byte body
    std::vector<uint8_t> rateZero = info;
    // The sample rate is 20 bits wide: bytes 10 and 11 and the upper half of byte 12. The mask
    // clears only that half, since the lower one holds the channel count and part of the sample
    // size, which must stay valid for the rate to be what is refused.
    rateZero[10] = rateZero[11] = 0;
    rateZero[12] &= 0x0F;
    std::vector<uint8_t> blocksOf8 = info;
    // The first two bytes are the smallest block size, high byte first, so this gives 8, below the
    // 16 that FLAC allows. The largest stays 4096, as the expected message shows.
    blocksOf8[0] = 0;
    blocksOf8[1] = 8;
    std::vector<uint8_t> longInfo = info;
    longInfo.insert(longInfo.end(), {0, 0});
    std::vector<uint8_t> cutCueSheet = flacCueSheetBody(kThreeTracks);
    // One byte is taken from the lead-out's record, so the block ends before the tracks it counts
    // do.
    cutCueSheet.resize(cutCueSheet.size() - 1);
    std::vector<uint8_t> longCueSheet = flacCueSheetBody(kThreeTracks);
    longCueSheet.insert(longCueSheet.end(), {0, 0, 0});
    // Put after some of the damaged blocks, so that reading beyond the block meets more bytes and
    // not the file's end. The refusal must then come from the block's own length.
    const std::vector<uint8_t> audio = {0xFF, 0xF8, 0x69, 0x08, 0, 0, 0, 0};
    // The byte positions in the messages are those of block headers. The first block starts at 4,
    // after the signature, and one after a sound STREAMINFO at 4 + 4 + 34 = 42. The second
    // VORBIS_COMMENT is at 61 because the empty one before it takes a 4-byte header and a 15-byte
    // body. `errorPart` is only a piece of the message, so wording around it may change freely.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* errorPart;
    } cases[] = {
        {"the signature alone", {'f', 'L', 'a', 'C'}, "ends inside its metadata, at byte 4"},
        {"a header cut short",
         {'f', 'L', 'a', 'C', 0x80, 0},
         "ends inside its metadata, at byte 4"},
        {"PADDING first", FlacBuilder().block(1, {0, 0}).block(0, info).bytes(),
         "first metadata block is not STREAMINFO"},
        {"a short STREAMINFO", FlacBuilder().block(0, {info.begin(), info.end() - 1}).bytes(audio),
         "its STREAMINFO block is shorter than 34 bytes"},
        {"a long STREAMINFO", FlacBuilder().block(0, longInfo).bytes(audio),
         "its STREAMINFO block is 36 bytes long instead of 34"},
        {"two STREAMINFO", FlacBuilder().block(0, info).block(0, info).bytes(),
         "block at byte 42 is a second STREAMINFO"},
        {"a rate of 0", FlacBuilder().block(0, rateZero).bytes(), "sample rate of 0"},
        {"blocks of 8", FlacBuilder().block(0, blocksOf8).bytes(), "blocks of 8 to 4096 samples"},
        {"a block past the end", FlacBuilder().block(0, info).block(1, {0}, 500).bytes(),
         "block at byte 42 runs past the end of the file"},
        {"type 127", FlacBuilder().block(0, info).block(127, {}).bytes(), "invalid type 127"},
        {"two VORBIS_COMMENT",
         FlacBuilder().block(0, info).vorbisComment({}).vorbisComment({}).bytes(),
         "block at byte 61 is a second VORBIS_COMMENT"},
        {"two CUESHEET",
         FlacBuilder()
             .block(0, info)
             .block(5, flacCueSheetBody(kThreeTracks))
             .block(5, flacCueSheetBody(kThreeTracks))
             .bytes(),
         "is a second CUESHEET"},
        {"a cut CUESHEET", FlacBuilder().block(0, info).block(5, cutCueSheet).bytes(audio),
         "block at byte 42 is damaged: what it holds does not fit its length"},
        {"bytes after a CUESHEET's tracks",
         FlacBuilder().block(0, info).block(5, longCueSheet).bytes(audio),
         "block at byte 42 is damaged"},
        {"a PICTURE longer than its block",
         FlacBuilder().block(0, info).block(6, {0, 0, 0, 3, 0, 0, 0, 9, 'i'}).bytes(audio),
         "block at byte 42 is damaged"},
        {"a vendor text past its block",
         FlacBuilder().block(0, info).block(4, {9, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'}).bytes(),
         "block at byte 42 is damaged"},
        {"a comment shorter than its counts", FlacBuilder().block(0, info).block(4, {1}).bytes(),
         "VORBIS_COMMENT block ends inside its vendor text"},
    };
    for (const auto& c : cases) {
        const Opened opened = openBuilt(c.file);
        EXPECT_FALSE(opened.outcome.ok) << c.what;
        // A damaged file is still recognised as FLAC: the format is set even when the metadata is
        // refused, which keeps this apart from a file of neither format.
        EXPECT_EQ(ImageFormat::Flac, opened.input.format) << c.what;
        EXPECT_NE(std::string::npos, opened.outcome.error.find(" cannot be read as FLAC: "))
            << c.what << ": " << opened.outcome.error;
        EXPECT_NE(std::string::npos, opened.outcome.error.find(c.errorPart))
            << c.what << ": the error was \"" << opened.outcome.error << "\"";
    }
}

TEST(FlacMetadata, NeitherFormatIsSaidSo) {
    // A RIFF header, an ID3v2 tag of size 0 with nothing after it, and an empty file. The second
    // shows that a tag alone does not make a file FLAC.
    for (const std::vector<uint8_t>& file :
         {std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
          std::vector<uint8_t>{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>{}}) {
        const Opened opened = openBuilt(file);
        EXPECT_FALSE(opened.outcome.ok);
        EXPECT_EQ(ImageFormat::None, opened.input.format);
        EXPECT_NE(std::string::npos,
                  opened.outcome.error.find(" is neither a FLAC nor a WavPack file"))
            << opened.outcome.error;
    }
}

// However the file is cut, libFLAC reads no further than it holds: a cut in
// the metadata is refused with a message, one in the audio is no matter yet.
TEST(FlacMetadata, EveryCutOfAFileIsRefusedOrReadWhole) {
    const std::vector<uint8_t> file = fullFlac();
    // Five is the number of audio bytes fullFlac ends with; a change there has to be made here as
    // well.
    const size_t audioAt = file.size() - 5;
    // The first cut keeps the four signature bytes, as a shorter one could not be told for FLAC.
    // Sizes go up by one as far as 200 and by seven after that, which keeps the number of files
    // written and opened low.
    for (size_t size = 4; size <= file.size(); size += size < 200 ? 1 : 7) {
        const Opened opened = openBuilt({file.begin(), file.begin() + static_cast<long>(size)});
        // A cut exactly at `audioAt` holds the whole metadata and no audio, and has to open. One
        // byte less falls inside the last block and is refused.
        EXPECT_EQ(size >= audioAt, opened.outcome.ok) << size << ": " << opened.outcome.error;
        if (!opened.outcome.ok)
            EXPECT_NE(std::string::npos, opened.outcome.error.find(" cannot be read as FLAC: "))
                << size << ": " << opened.outcome.error;
        else
            EXPECT_EQ(1u, opened.input.pictures.size()) << size;
    }
}

TEST(FlacMetadata, ACommentFieldPastItsBlockKeepsTheFieldsBefore) {
    // Lengths in this block have their low byte first. The second field claims 200 bytes where the
    // block has two left, so its text cannot be taken even in part.
    std::vector<uint8_t> body = {1,   0, 0, 0, 'v', 3,   0,   0,   0,   // vendor, 3 fields
                                 5,   0, 0, 0, 'A', '=', 'a', 'b', 'c', // A=abc
                                 200, 0, 0, 0, 'B', '='};               // runs past
    const Opened opened =
        openBuilt(FlacBuilder().streamInfo(44100, 2, 16, 10).block(4, body).bytes());
    // Damage among the fields only brings a warning, unlike damage in the vendor text, which
    // refuses the file in the cases above: the audio can be ripped without the remaining tags.
    ASSERT_TRUE(opened.outcome.ok) << opened.outcome.error;
    ASSERT_EQ(1u, opened.input.tags.size());
    EXPECT_EQ("abc", opened.input.tags[0].value);
    EXPECT_EQ(opened.input.path +
                  ": its VORBIS_COMMENT block ends inside its field 2; the fields from there on "
                  "are not read",
              opened.outcome.warningText());
}

TEST(FlacMetadata, DescribesTheFormatsItIsNot) {
    FlacStreamInfo info;
    info.bitsPerSample = 24, info.channels = 1, info.sampleRate = 48000;
    EXPECT_EQ("24-bit mono at 48000 Hz", info.describe());
    // Sample size and rate are now those of a CD, so only the channel count is left to make
    // isCdAudio say no.
    info.bitsPerSample = 16, info.channels = 6, info.sampleRate = 44100;
    EXPECT_EQ("16-bit 6-channel at 44100 Hz", info.describe());
    EXPECT_FALSE(info.isCdAudio());
}

// --- sheets kept in the file ---

const CueFile kContainer = {"Album.flac", "FLAC", 0};

// The block as libFLAC gives it, in the sheets room's plain structures.
FlacCueSheet cueSheetOf(const std::vector<BuiltCueTrack>& tracks, bool isCd = true) {
    // Only what the sheet's making is tested on is set; catalog and lead-in keep the values a new
    // structure has. Index offsets stay relative to their track, as in the built ones.
    FlacCueSheet sheet;
    sheet.isCd = isCd;
    for (const BuiltCueTrack& built : tracks) {
        FlacCueTrack track;
        track.offset = built.offset;
        track.number = built.number;
        track.audio = built.audio;
        for (const BuiltCueIndex& index : built.indexes)
            track.indexes.push_back(FlacCueIndex{index.offset, index.number});
        sheet.tracks.push_back(track);
    }
    return sheet;
}

TEST(EmbeddedSheet, ACueSheetBlockBecomesTracksOfTheFileInCdSectors) {
    const Opened opened = openBuilt(fullFlac());
    ASSERT_TRUE(opened.outcome.ok) << opened.outcome.error;
    CueSheet sheet;
    const Outcome made = sheetFromFlacCueSheet(opened.input.cueSheetBlock, kContainer, sheet);
    ASSERT_TRUE(made.ok) << made.error;
    ASSERT_EQ(1u, sheet.files.size());
    EXPECT_EQ("Album.flac", sheet.files[0].name);
    // The block's fifth track, the lead-out, only marks the end and becomes no track of the sheet.
    ASSERT_EQ(4u, sheet.tracks.size());
    // Samples become sectors of the whole file: 88200 / 588 = 150, and index 1 is 21756 / 588 = 37
    // sectors further on, at 187.
    EXPECT_EQ(150u, sheet.tracks[1].index(0)->sector);
    EXPECT_EQ(150u + 37, sheet.tracks[1].index(1)->sector);
    EXPECT_EQ(375u, sheet.tracks[2].index(1)->sector);
    EXPECT_FALSE(sheet.tracks[3].audio);
    EXPECT_EQ(2352u, sheet.tracks[3].sectorBytes) << "a data track's sectors are samples too";
    EXPECT_TRUE(sheet.textIsUtf8());

    RipPlan plan;
    // planRip takes the length of each file in bytes of decoded audio, four to a frame of 16-bit
    // stereo, not the size of the FLAC file.
    const Outcome planned = planRip(sheet, {308700 * 4}, plan);
    ASSERT_TRUE(planned.ok) << planned.error;
    ASSERT_EQ(3u, plan.tracks.size());
    // Track 1 runs up to track 2's index 1 at frame 109956, not to its index 0 at 88200. Track 2
    // then has 220500 - 109956 = 110544 frames. Counting the pregap in both tracks, or in neither,
    // would break one of these two checks.
    EXPECT_EQ(88200u + 21756, plan.tracks[0].frameCount) << "the pregap stays with track 1";
    EXPECT_EQ(220500u - 88200 - 21756, plan.tracks[1].frameCount);
    EXPECT_EQ(264600u - 220500, plan.tracks[2].frameCount) << "up to the data track";
}

TEST(EmbeddedSheet, RefusesCueSheetBlocksThatLeaveATrackInDoubt) {
    // `t` counts from 0 while the messages count tracks from 1, so with(2, ...) spoils what the
    // error calls track 3.
    const auto with = [](size_t t, BuiltCueTrack track) {
        std::vector<BuiltCueTrack> tracks = kThreeTracks;
        tracks[t] = track;
        return tracks;
    };
    // A sheet not marked as a CD's ends in a lead-out numbered 255. Without this change the case
    // would be refused for its lead-out before its index point was looked at.
    const auto notCd = [](std::vector<BuiltCueTrack> tracks) {
        tracks.back().number = 255;
        return tracks;
    };
    // Each sheet has one thing wrong, so the message shows which rule refused it. In the last,
    // index 1 is moved by a single sample: 88200 + 21757 = 109957, one more than 187 * 588.
    // "numbers down" repeats a number, so numbers have to rise and not merely not fall.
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
    // The FILE line names what the image was made from, which may be long gone, so the container's
    // name and type replace it. Track 2's MODE1/2048 is likewise overruled: its sectors are taken
    // as 2352 bytes, since the image decodes to samples throughout.
    const Outcome made = sheetFromEmbeddedText(
        "TITLE \"Caf\xC3\xA9\"\nFILE \"rip.wav\" WAVE\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n"
        "TRACK 2 MODE1/2048\nINDEX 1 1:0:0\nTRACK 3 AUDIO\nINDEX 1 2:0:0\n",
        kContainer, sheet);
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_EQ("Album.flac", sheet.files[0].name);
    EXPECT_EQ("FLAC", sheet.files[0].type);
    EXPECT_EQ(2352u, sheet.tracks[1].sectorBytes) << "a decoded image has samples in every sector";
    EXPECT_TRUE(sheet.textIsUtf8());

    // A sheet over two files cannot describe the one file it is kept in, so it is refused although
    // its text parses well.
    const Outcome twoFiles = sheetFromEmbeddedText(
        "FILE a.wav WAVE\nTRACK 1 AUDIO\nINDEX 1 0:0:0\nFILE b.wav WAVE\nTRACK 2 AUDIO\n"
        "INDEX 1 0:0:0\n",
        kContainer, sheet);
    EXPECT_FALSE(twoFiles.ok);
    EXPECT_NE(std::string::npos, twoFiles.error.find("names 2 files")) << twoFiles.error;
    // The track has no INDEX, and the error gives the line of its TRACK command, counted within
    // the embedded text.
    const Outcome broken =
        sheetFromEmbeddedText("FILE a.wav WAVE\nTRACK 1 AUDIO\n", kContainer, sheet);
    EXPECT_NE(std::string::npos, broken.error.find("embedded cue sheet cannot be read: line 2"))
        << broken.error;
}

TEST(EmbeddedSheet, TheTagsSheetComesFirstThenTheBlockThenOneTrack) {
    const FlacCueSheet block = cueSheetOf(kThreeTracks);
    CueSheet sheet;
    EmbeddedSheetKind kind = EmbeddedSheetKind::None;
    // One track against the block's three, so the track count shows which source was used. The
    // lower-case name shows that case does not matter in finding the tag.
    const TagFields withSheet = {{"cuesheet", "FILE x WAVE\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n"}};
    ASSERT_TRUE(embeddedSheet(withSheet, &block, kContainer, sheet, kind).ok);
    EXPECT_EQ(EmbeddedSheetKind::TagText, kind);
    EXPECT_EQ(1u, sheet.tracks.size());
    ASSERT_TRUE(embeddedSheet({}, &block, kContainer, sheet, kind).ok);
    EXPECT_EQ(EmbeddedSheetKind::CueSheetBlock, kind);
    EXPECT_EQ(3u, sheet.tracks.size());
    // With neither source the call still succeeds and makes a sheet of one track from sector 0.
    // `kind` is what tells the caller that the file held no sheet.
    ASSERT_TRUE(embeddedSheet({{"TITLE", "x"}}, nullptr, kContainer, sheet, kind).ok);
    EXPECT_EQ(EmbeddedSheetKind::None, kind);
    ASSERT_EQ(1u, sheet.tracks.size());
    EXPECT_EQ(0u, sheet.tracks[0].index(1)->sector);
    RipPlan plan;
    // 1000 frames are no whole number of sectors (588 + 412), and the track still has to reach the
    // file's last frame.
    ASSERT_TRUE(planRip(sheet, {4 * 1000}, plan).ok);
    EXPECT_EQ(1000u, plan.tracks[0].frameCount);
}

// --- tags ---

TEST(ImageTags, NamesAsConvertersWriteThem) {
    // YEAR comes first in the list and still gives way to DATE, so the choice goes by name and not
    // by order; among the GENRE fields the first with a text wins. "title[02]" and "TITLE[1]" show
    // that a leading zero is optional in brackets.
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
    // The maps are compared whole, so an entry made from the names with 0, 100, "x" or no number
    // would fail the test, as would "Not Three" in place of the earlier value.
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
    // A text goes in only where the parsed sheet has none: "Tag Band" and "Tag One" are dropped,
    // while the album, the date and track 2's texts are taken. The numbered names find their track
    // by its number.
    fillDiscTexts(tags, sheet);
    EXPECT_EQ("Sheet Band", sheet.performer);
    EXPECT_EQ("Tag Album", sheet.title);
    EXPECT_EQ("2001", sheet.date);
    EXPECT_EQ("Sheet One", sheet.tracks[0].title);
    EXPECT_EQ("Tag Two", sheet.tracks[1].title);
    EXPECT_EQ("Guest", sheet.tracks[1].performer);

    CueTrack own;
    // A file that is one track carries its texts in the plain TITLE and ARTIST fields, so these
    // are read as the track's here, not as the disc's.
    fillTrackTexts(imageTagsOf({{"TITLE", "Solo"}, {"ARTIST", "Player"}}), own);
    EXPECT_EQ("Solo", own.title);
    EXPECT_EQ("Player", own.performer);
}

// --- MD5 ---

TEST(Md5, TheReferenceSuiteInPiecesOfAnySize) {
    // The lengths matter as MD5 works in blocks of 64 bytes and adds at least nine of its own at
    // the end. The 62-byte text leaves no room for those and needs a second block; the 80-byte one
    // fills a block and goes on into the next.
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
    // Pieces of 63 and 64 bytes end just before and exactly on a block's edge, 1 and 3 fill the
    // buffer slowly, and 1000 gives the text in one go. For the empty text add() is not called, so
    // finish() has to work on a fresh object.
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
