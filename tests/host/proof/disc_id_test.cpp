// The disc's IDs (AccurateRip, FreeDB, MusicBrainz) from its table of
// contents, and that table laid out from a cue sheet's files. Each ID below
// is worked out by hand in the comment beside it.
#include "support/utf16_text.h"

#include "cd_audio.h"
#include "sheets/cue_sheet.h"
#include "proof/disc_ids.h"
#include "proof/disc_toc.h"
#include "proof/disc_toc_from_sheet.h"
#include "proof/extraction_log.h"
#include "core/hex_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The file sizes the tests hand over are written as a sector count times this, since the layout
// takes bytes for each file of the sheet and works the sectors out itself.
constexpr uint64_t kSectorBytes = kAudioSectorBytes;

// Runs a sheet through the two steps a disc needs: parse the text, then lay the tracks out with
// one byte size for each FILE line, in the sheet's order. A parse failure is reported and the
// layout is still tried, so the first message is the one to read.
DiscToc tocFromSheet(const std::string& text, const std::vector<uint64_t>& fileBytes,
                     Outcome* outcome = nullptr) {
    CueSheet sheet;
    const Outcome parsed = parseCueSheet(text, sheet);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    DiscToc toc;
    const Outcome laidOut = discTocFromSheet(sheet, fileBytes, toc);
    // A caller that passes an outcome judges the layout itself; without one, a failed layout fails
    // the test here, with the layout's own error text.
    if (outcome != nullptr)
        *outcome = laidOut;
    else
        EXPECT_TRUE(laidOut.ok) << laidOut.error;
    return toc;
}

// Offsets and the lead-out are counted in sectors from the start of the disc's program area, so
// the 150 sectors that FreeDB and MusicBrainz add are not in them: a disc time of 150 is offset 0
// here.
struct ExpectedToc {
    std::vector<TocTrack> tracks;
    uint32_t leadOut;
};

void expectToc(const ExpectedToc& expected, const DiscToc& toc) {
    // The sizes must match before the loop indexes both lists. A fatal failure leaves this helper
    // alone, not the test that called it, so the ID checks after it still run.
    ASSERT_EQ(expected.tracks.size(), toc.tracks.size());
    for (size_t i = 0; i < toc.tracks.size(); ++i) {
        // The number comes from the expected table, so a failure names the intended track even
        // when the number itself is what differs.
        SCOPED_TRACE("track " + std::to_string(expected.tracks[i].number));
        EXPECT_EQ(expected.tracks[i].number, toc.tracks[i].number);
        EXPECT_EQ(expected.tracks[i].offset, toc.tracks[i].offset);
        EXPECT_EQ(expected.tracks[i].audio, toc.tracks[i].audio);
        EXPECT_EQ(expected.tracks[i].session, toc.tracks[i].session);
    }
    // 0 stands for no track of unknown length. When it holds a track's number, the lead-out that
    // follows cannot be relied on either.
    EXPECT_EQ(0, toc.unknownLengthTrack);
    EXPECT_EQ(expected.leadOut, toc.leadOut);
}

// The three 32-bit numbers follow different rules. id1 and id2 are sums over the audio tracks and
// the lead-out, while freedb packs the digit sum in its top byte, the playing time in seconds in
// the middle two and the count of all tracks in the lowest: 0x34, 0x04F6 and 0x06 make 0x3404F606.
struct ExpectedIds {
    uint32_t id1, id2, freedb;
    // Data tracks are left out of this count, so it can be lower than the count in freedb's last
    // byte: 2 here against 3 there for a mixed-mode disc.
    int audioTracks;
    const char* musicBrainz;
};

// For a disc whose IDs can all be worked out: both known flags must be set and no note left.
// Partly known discs are checked field by field in their own tests instead.
void expectIds(const ExpectedIds& expected, const DiscToc& toc) {
    const DiscIds ids = discIds(toc);
    EXPECT_TRUE(ids.accurateRipKnown);
    EXPECT_TRUE(ids.freedbKnown);
    // Compared as hex text so that a failure prints the numbers in the form the hand-worked sums
    // use.
    EXPECT_EQ(lowerHex(expected.id1), lowerHex(ids.accurateRip.id1));
    EXPECT_EQ(lowerHex(expected.id2), lowerHex(ids.accurateRip.id2));
    EXPECT_EQ(lowerHex(expected.freedb), lowerHex(ids.accurateRip.freedbId));
    EXPECT_EQ(expected.audioTracks, ids.accurateRip.audioTracks);
    EXPECT_EQ(expected.musicBrainz, ids.musicBrainz);
    // The text after << is evaluated when the check fails, and then there is a note, so front() is
    // not called on an empty list.
    EXPECT_TRUE(ids.notes.empty()) << ids.notes.front();
}

// MusicBrainz's own example of its disc ID: tracks 1 to 6 at disc times
// 150, 15363, 32314, 46592, 63414, 80489, the lead-out at 95462.
const char kSixTracks[] = "FILE \"disc.bin\" BINARY\n"
                          "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 01 03:22:63\n"  // 202 * 75 + 63 = 15213
                          "  TRACK 03 AUDIO\n    INDEX 01 07:08:64\n"  // 428 * 75 + 64 = 32164
                          "  TRACK 04 AUDIO\n    INDEX 01 10:19:17\n"  // 619 * 75 + 17 = 46442
                          "  TRACK 05 AUDIO\n    INDEX 01 14:03:39\n"  // 843 * 75 + 39 = 63264
                          "  TRACK 06 AUDIO\n    INDEX 01 17:51:14\n"; // 1071 * 75 + 14 = 80339

// Track 1 at offset 0 shows a special case of id2: the offset counts as 1 in its product, 1*1, or
// the sum would come out as 1778224 instead of 1778225.
TEST(DiscIds, AnAudioDisc) {
    // No line of the sheet says where track 6 ends; the lead-out comes from the file's size. 95312
    // is the disc time 95462 less the 150 sectors before the first track.
    const DiscToc toc = tocFromSheet(kSixTracks, {95312 * kSectorBytes});
    expectToc({{{1, 0, true, 1},
                {2, 15213, true, 1},
                {3, 32164, true, 1},
                {4, 46442, true, 1},
                {5, 63264, true, 1},
                {6, 80339, true, 1}},
               95312},
              toc);
    // id1 = 0 + 15213 + 32164 + 46442 + 63264 + 80339 + 95312 = 332734 = 0x513BE.
    // id2 = 1*1 + 15213*2 + 32164*3 + 46442*4 + 63264*5 + 80339*6 + 95312*7 = 1778225 = 0x1B2231.
    // FreeDB: starts in seconds (offset + 150) / 75: 2, 204, 430, 621, 845, 1073; digit
    // sums 2 + 6 + 7 + 9 + 17 + 11 = 52 = 0x34; (95462 / 75 = 1272) - 2 = 1270 = 0x4F6; 6 tracks.
    expectIds({0x000513BE, 0x001B2231, 0x3404F606, 6, "49HHV7Eb8UKF3aQiNmu1GR8vKTY-"}, toc);
}

// Three tracks at 32 (a hidden pregap of 32 sectors before track 1), 9000
// and 22500; the lead-out at 30000.
//   id1 = 32 + 9000 + 22500 + 30000 = 61532 = 0xF05C
//   id2 = 32*1 + 9000*2 + 22500*3 + 30000*4 = 205532 = 0x322DC
//   FreeDB: seconds 182/75 = 2, 9150/75 = 122, 22650/75 = 302; digit sums 2 + 5 + 5 = 12;
//   30150/75 = 402, 402 - 2 = 400 = 0x190; 3 tracks: 0x0C019003.
//   MusicBrainz: SHA-1 of "0103" "00007599" "000000B6" "000023BE" "0000587A" and 96 x "00000000".
const ExpectedIds kHiddenPregapIds = {0x0000F05C, 0x000322DC, 0x0C019003, 3,
                                      "nz5NztpQGbsOI995A.YEcic7UwM-"};
// The one table that four differently written sheets must come to. Changing a number here means
// working kHiddenPregapIds out again, as both describe the same disc.
const ExpectedToc kHiddenPregapToc = {{{1, 32, true, 1}, {2, 9000, true, 1}, {3, 22500, true, 1}},
                                      30000};

// The four sheets split the same 30000 sectors differently between files and silence. PREGAP and
// POSTGAP take disc time but no file bytes, so later tracks move on by them: with PREGAP 00:00:32,
// INDEX 01 01:59:43 is file sector 8968 and disc sector 8968 + 32 = 9000.
TEST(DiscIds, AHiddenPregapAndSilenceNotInTheImageCountOnTheDisc) {
    const struct {
        const char* what;
        std::string sheet;
        // The image's size leaves out the silence that the sheet adds: 30000 - 225 for a POSTGAP
        // of 75 sectors and a PREGAP of 150. 0 marks the case with a file for each track.
        uint64_t sectors;
    } cases[] = {
        {"INDEX 00 of track 1 in the image",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
         "    INDEX 01 00:00:32\n  TRACK 02 AUDIO\n    INDEX 01 02:00:00\n"
         "  TRACK 03 AUDIO\n    INDEX 01 05:00:00\n",
         30000},
        {"PREGAP of track 1, not in the image",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    PREGAP 00:00:32\n"
         "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 01:59:43\n" // 9000 - 32
         "  TRACK 03 AUDIO\n    INDEX 01 04:59:43\n",                       // 22500 - 32
         30000 - 32},
        {"silence not in the image: track 1's POSTGAP, track 2's PREGAP",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
         "    INDEX 01 00:00:32\n    POSTGAP 00:01:00\n  TRACK 02 AUDIO\n    PREGAP 00:02:00\n"
         "    INDEX 01 01:57:00\n" // 9000 - 75 - 150
         "  TRACK 03 AUDIO\n    INDEX 01 04:57:00\n",
         30000 - 225},
        {"a file a track, the pregap in the first",
         "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:32\n"
         "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
         "FILE \"03.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // For a file a track, each start is the sum of the files before it: 9000, then 9000 +
        // 13500 = 22500, and with the last 7500 the lead-out at 30000. Track 1's INDEX 01 still
        // puts it at 32 inside its own file.
        const std::vector<uint64_t> sizes =
            c.sectors != 0 ? std::vector<uint64_t>{c.sectors * kSectorBytes}
                           : std::vector<uint64_t>{9000 * kSectorBytes, 13500 * kSectorBytes,
                                                   7500 * kSectorBytes};
        const DiscToc toc = tocFromSheet(c.sheet, sizes);
        expectToc(kHiddenPregapToc, toc);
        expectIds(kHiddenPregapIds, toc);
    }
}

// A data track first (a game's disc, mixed mode): track 1 data at 0, audio
// tracks 2 at 45150 and 3 at 63000, the lead-out at 80000. AccurateRip counts
// the audio tracks alone, as its tracks 1 and 2:
//   id1 = 45150 + 63000 + 80000 = 188150 = 0x2DEF6
//   id2 = 45150*1 + 63000*2 + 80000*3 = 411150 = 0x6460E
//   FreeDB, all three: seconds 2, 45300/75 = 604, 63150/75 = 842; digit sums 2 + 10 + 14
//   = 26 = 0x1A; 80150/75 = 1068, 1068 - 2 = 1066 = 0x42A: 0x1A042A03.
//   MusicBrainz: "0103" "00013916" "00000096" "0000B0F4" "0000F6AE" and 96 x "00000000".
TEST(DiscIds, AMixedModeDiscLeavesItsDataTrackOutOfAccurateRipOnly) {
    // Both sheets describe one disc. In the image, INDEX 01 10:02:00 is 602 * 75 = 45150. With
    // separate files, the data gives 45000 sectors and track 2's INDEX 01 lies 150 sectors into
    // its own file, which is 45150 again.
    const struct {
        const char* what;
        std::string sheet;
        // A file's sector count depends on its track's mode. The data file is 45000 * 2048 bytes;
        // divided by the size of an audio sector it would give too few sectors and pull both audio
        // tracks forward.
        std::vector<uint64_t> sizes;
    } cases[] = {
        {"one image",
         "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 00 10:00:00\n    INDEX 01 10:02:00\n"
         "  TRACK 03 AUDIO\n    INDEX 01 14:00:00\n",
         {80000 * kSectorBytes}},
        {"a file a track, the data in 2048-byte sectors",
         "FILE \"01.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
         "FILE \"02.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"
         "FILE \"03.bin\" BINARY\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n",
         {45000 * 2048, 18000 * kSectorBytes, 17000 * kSectorBytes}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DiscToc toc = tocFromSheet(c.sheet, c.sizes);
        // The data track stays in the table at offset 0 with its audio flag false. It is discIds
        // that leaves it out of the AccurateRip sums, while FreeDB and MusicBrainz count it.
        expectToc({{{1, 0, false, 1}, {2, 45150, true, 1}, {3, 63000, true, 1}}, 80000}, toc);
        expectIds({0x0002DEF6, 0x0006460E, 0x1A042A03, 2, "cBv1NIXoHjujbCH3rYsl2ROsDjg-"}, toc);
    }
}

TEST(DiscIds, AMixedModeDiscWhoseDataTrackIsMissingGetsNoIds) {
    // The first file's size is the unknown one, and the start of each later track is counted from
    // it, so the gap in knowledge spoils the whole table and not just the end.
    const DiscToc toc =
        tocFromSheet("FILE \"01.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                     "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n",
                     {kUnknownFileSize, 17850 * kSectorBytes});
    // This is the track's number, counted from 1, not its index in the list.
    EXPECT_EQ(1, toc.unknownLengthTrack);
    const DiscIds ids = discIds(toc);
    EXPECT_FALSE(ids.accurateRipKnown);
    EXPECT_FALSE(ids.freedbKnown);
    // MusicBrainz has no known flag of its own; an empty string says that its ID could not be
    // worked out.
    EXPECT_EQ("", ids.musicBrainz);
    // One note covers the three IDs together. The count is asserted because the next check reads
    // notes[0].
    ASSERT_EQ(1u, ids.notes.size());
    EXPECT_EQ("the length of track 1 is not known, so the AccurateRip, FreeDB and MusicBrainz "
              "IDs are not worked out",
              ids.notes[0]);
}

// An enhanced CD: audio tracks 1 at 0 and 2 at 9000 in a first session that
// ends at 30000; track 3, data, 11400 sectors later at 41400 and 5000 sectors
// long: the disc's lead-out at 46400.
//   id1 = 0 + 9000 + 46400 = 55400 = 0xD868
//   id2 = 1*1 + 9000*2 + 46400*3 = 157201 = 0x26611
//   FreeDB, all three: seconds 2, 122, 41550/75 = 554; digit sums 2 + 5 + 14 = 21 = 0x15;
//   46550/75 = 620, 620 - 2 = 618 = 0x26A: 0x15026A03.
//   MusicBrainz, the first session: "0102" "000075C6" "00000096" "000023BE", 97 x "00000000".
const ExpectedToc kEnhancedToc = {{{1, 0, true, 1}, {2, 9000, true, 1}, {3, 41400, false, 2}},
                                  46400};
// The disc's lead-out, 46400, goes into the first three numbers, but the MusicBrainz ID ends at
// the first session's own lead-out: 30000 + 150 = 30150 = 0x75C6.
const ExpectedIds kEnhancedIds = {0x0000D868, 0x00026611, 0x15026A03, 2,
                                  "1y7OR7T8gLhBzsyRoY2V.Uoj30c-"};
// This sheet knows nothing of the data track, so its table ends at 30000 until a log completes it.
const char kEnhancedAudio[] = "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 01 02:00:00\n";
// No REM SESSION line is given here, so the layout has to infer from a data track after audio that
// a second session begins, and leave 11400 sectors before it.
const std::string kEnhancedWithData = std::string(kEnhancedAudio) +
                                      "FILE \"data.iso\" BINARY\n  TRACK 03 MODE1/2048\n"
                                      "    INDEX 01 00:00:00\n";
// The extraction log's table, in UTF-16 as the Windows ripper writes it:
// the data track where the disc has it.
DiscToc enhancedLogToc() {
    // The log's end sectors are inclusive, so the lead-out is 46399 + 1 = 46400. The jump from
    // 29999 to 41400 is the session gap, 11400 sectors, and must be read as such, not as a fault
    // in the table.
    const std::string log = "TOC of the extracted CD\r\n\r\n"
                            "     Track |   Start  |  Length  | Start sector | End sector \r\n"
                            "    ---------------------------------------------------------\r\n"
                            "        1  |  0:00.00 |  2:00.00 |         0    |     8999   \r\n"
                            "        2  |  2:00.00 |  4:40.00 |      9000    |    29999   \r\n"
                            "        3  |  9:12.00 |  1:06.50 |     41400    |    46399   \r\n\r\n";
    ExtractionLog read;
    // The flags give little-endian UTF-16 with a byte-order mark. The log holds no CRC, yet the
    // read must succeed, as its table of contents is what the tests need.
    EXPECT_TRUE(readExtractionLog(utf16Bytes(log, false, true), read).ok);
    return read.toc;
}

// Three sources of the data track must end in the same table and the same IDs. The traces stay
// open to the end of the test, so a late failure lists the earlier ones too.
TEST(DiscIds, AnEnhancedCdTakesTheDataTrackFromTheSheetOrTheLog) {
    SCOPED_TRACE("the data track's file beside the image");
    const DiscToc withData = tocFromSheet(kEnhancedWithData, {30000 * kSectorBytes, 5000 * 2048});
    expectToc(kEnhancedToc, withData);
    expectIds(kEnhancedIds, withData);

    SCOPED_TRACE("the sheet lists the audio only, the log the whole disc");
    // Not const, because completeTocFromLog changes the table it is given: here it adds track 3
    // and moves the lead-out from 30000 to 46400.
    DiscToc audioOnly = tocFromSheet(kEnhancedAudio, {30000 * kSectorBytes});
    const Outcome completed = completeTocFromLog(audioOnly, enhancedLogToc());
    EXPECT_TRUE(completed.ok);
    // A log that agrees with the sheet is taken without a word; a warning would mean that it was
    // turned down.
    EXPECT_TRUE(completed.warnings.empty()) << completed.warningText();
    expectToc(kEnhancedToc, audioOnly);
    expectIds(kEnhancedIds, audioOnly);

    SCOPED_TRACE("the data track's file is not there, the log knows its length");
    DiscToc unknownData = tocFromSheet(kEnhancedWithData, {30000 * kSectorBytes, kUnknownFileSize});
    // The track is listed although its file has no known size, which is why the next line can read
    // its offset.
    ASSERT_EQ(3, unknownData.unknownLengthTrack);
    // The start needs no size of the data file: it is the audio's 30000 sectors plus the 11400
    // between the sessions. Just the end, and with it the disc's lead-out, is open.
    EXPECT_EQ(41400u, unknownData.tracks[2].offset);
    // The IDs fail separately. AccurateRip and FreeDB need the disc's lead-out, while MusicBrainz
    // needs the first session's, which the audio file gives.
    const DiscIds partial = discIds(unknownData);
    EXPECT_FALSE(partial.accurateRipKnown);
    EXPECT_FALSE(partial.freedbKnown);
    EXPECT_EQ(kEnhancedIds.musicBrainz, partial.musicBrainz) << "the first session is known";
    ASSERT_EQ(1u, partial.notes.size());
    EXPECT_EQ("the length of track 3 is not known, so the AccurateRip and FreeDB IDs are not "
              "worked out",
              partial.notes[0]);
    // Here the log fills in a length instead of adding a track: 41400 + 5000 puts the lead-out at
    // 46400 and clears the unknown track.
    EXPECT_TRUE(completeTocFromLog(unknownData, enhancedLogToc()).warnings.empty());
    expectToc(kEnhancedToc, unknownData);
    expectIds(kEnhancedIds, unknownData);
}

// REM SESSION before a session's first track says where the second session
// starts, rather than the data track's place after the audio.
TEST(DiscIds, ASheetThatNamesItsSessionsIsTakenAtItsWord) {
    SCOPED_TRACE("the enhanced CD, its sessions named");
    // The same disc as before, but with track 3 put in session 2 by name, so the result must not
    // differ from the inferred one.
    const std::string named = "REM SESSION 01\n" + std::string(kEnhancedAudio) +
                              "REM SESSION 02\nFILE \"data.iso\" BINARY\n"
                              "  TRACK 03 MODE1/2048\n    INDEX 01 00:00:00\n";
    const DiscToc enhanced = tocFromSheet(named, {30000 * kSectorBytes, 5000 * 2048});
    expectToc(kEnhancedToc, enhanced);
    expectIds(kEnhancedIds, enhanced);

    SCOPED_TRACE("one session: the data track right after the audio, no session gap");
    // Naming a single session turns the inference off: track 3 stays in session 1, starts at 30000
    // where the audio ends, and 5000 sectors later the lead-out is 35000, not 46400.
    const DiscToc oneSession =
        tocFromSheet("REM SESSION 01\n" + kEnhancedWithData, {30000 * kSectorBytes, 5000 * 2048});
    expectToc({{{1, 0, true, 1}, {2, 9000, true, 1}, {3, 30000, false, 1}}, 35000}, oneSession);
}

// The log may add to the sheet's table but not contradict it. A disagreement gives one warning and
// leaves the table as the sheet made it; nothing is merged in part.
TEST(DiscIds, ALogThatDisagreesWithTheSheetIsNotTaken) {
    const struct {
        const char* what;
        // These replace entries two and three of a log table that would otherwise be accepted, so
        // whatever is turned down is due to them.
        TocTrack second, third;
        const char* warning;
    } cases[] = {
        {"another audio offset",
         {2, 9001, true, 1},
         {3, 41400, false, 2},
         "track 2 starts at sector 9001 in the log, at sector 9000 by the sheet"},
        {"no session gap before the data",
         {2, 9000, true, 1},
         {3, 30000, false, 2},
         "the data session starts at sector 30000 in the log"},
        {"an audio track the sheet does not have",
         {2, 9000, true, 1},
         {3, 30000, true, 1},
         "the sheet has no track 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiscToc logToc = enhancedLogToc();
        logToc.tracks[1] = c.second;
        logToc.tracks[2] = c.third;
        DiscToc toc = tocFromSheet(kEnhancedAudio, {30000 * kSectorBytes});
        const Outcome completed = completeTocFromLog(toc, logToc);
        ASSERT_EQ(1u, completed.warnings.size());
        // Only part of the warning is compared, the part that names the track or sector at odds;
        // the words around it may change.
        EXPECT_NE(std::string::npos, completed.warnings[0].find(c.warning))
            << completed.warnings[0];
        // Still two tracks and the old lead-out: the data track was not added even where the log's
        // audio offsets agreed, as in the second case.
        EXPECT_EQ(2u, toc.tracks.size()) << "the sheet's table is kept";
        EXPECT_EQ(30000u, toc.leadOut);
    }
}

TEST(DiscIds, SheetsThatCannotBePlacedOnADiscAreNotGuessed) {
    const struct {
        const char* what;
        std::string sheet;
        // A null pointer marks the case in which the layout succeeds but stops knowing positions;
        // the others must fail with this text in their error.
        const char* errorPart;
    } cases[] = {
        {"a PREGAP that is no time",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nPREGAP 00:0x:00\nINDEX 01 00:00:00\n",
         "line 3: PREGAP: the time"},
        {"a data track without INDEX lines",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 MODE1/2352\n",
         "track 2 has no INDEX line"},
        {"a data track of a mode whose size is not known, before audio",
         "FILE a.bin BINARY\nTRACK 01 MODE3/2352\nINDEX 01 00:00:00\nFILE b.bin BINARY\n"
         "TRACK 02 AUDIO\nINDEX 01 00:00:00\n",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CueSheet sheet;
        // Parsing accepts all three sheets, even the unreadable PREGAP time. The complaint comes
        // from the layout, which still knows the line it stood on.
        ASSERT_TRUE(parseCueSheet(c.sheet, sheet).ok);
        DiscToc toc;
        // Every file gets a known size of 100 audio sectors, so what goes wrong is the sheet's
        // doing and not a missing size.
        const Outcome laidOut = discTocFromSheet(
            sheet, std::vector<uint64_t>(sheet.files.size(), 100 * kSectorBytes), toc);
        if (c.errorPart != nullptr) {
            EXPECT_FALSE(laidOut.ok);
            EXPECT_NE(std::string::npos, laidOut.error.find(c.errorPart)) << laidOut.error;
        } else {
            // The rest of the disc is not known: no ID is guessed.
            EXPECT_TRUE(laidOut.ok) << laidOut.error;
            // The byte size is known but not how many bytes make a sector of this mode, so the
            // length in sectors is unknown, just as if the file were missing.
            EXPECT_EQ(1, toc.unknownLengthTrack);
            EXPECT_FALSE(discIds(toc).freedbKnown);
            ASSERT_EQ(1u, laidOut.notes.size());
            EXPECT_NE(std::string::npos, laidOut.notes[0].find("MODE3/2352")) << laidOut.notes[0];
        }
    }
}

} // namespace
