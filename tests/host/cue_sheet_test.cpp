// The cue sheet reader, the split of an image into tracks, and file names
// made from track titles.
#include "cue_sheet.h"
#include "rip_plan.h"
#include "safe_file_name.h"

#include <gtest/gtest.h>

namespace {

// Non-fatal checks are used because GoogleTest's ASSERT macros need a function returning void.
// After a failed parse the caller therefore goes on with whatever the sheet holds, so tests guard
// sizes and pointers with their own ASSERT lines before they index.
CueSheet parseOk(const std::string& text) {
    CueSheet sheet;
    const CueResult result = parseCueSheet(text, sheet);
    EXPECT_TRUE(result.ok) << result.error;
    return sheet;
}

// One sheet mixes what real ones mix: a byte-order mark, CRLF line ends, quoted and bare texts,
// lower-case keywords, blanks after a bare title, and a FLAGS line that must not disturb the lines
// around it.
TEST(CueSheet, ReadsDiscAndTrackTextsQuotedAndBare) {
    const CueSheet sheet = parseOk("\xEF\xBB\xBFREM GENRE \"Hard Rock\"\r\n"
                                   "REM DATE 1999\r\n"
                                   "PERFORMER \"The Band\"\r\n"
                                   "TITLE Greatest Hits Live\r\n"
                                   "FILE \"my disc.bin\" BINARY\r\n"
                                   "  TRACK 01 AUDIO\r\n"
                                   "    TITLE \"Intro\"\r\n"
                                   "    INDEX 01 00:00:00\r\n"
                                   "  track 02 audio\r\n"
                                   "    TITLE Second Song  \r\n"
                                   "    PERFORMER \"Guest\"\r\n"
                                   "    REM GENRE Jazz\r\n"
                                   "    FLAGS DCP\r\n"
                                   "    INDEX 00 03:58:70\r\n"
                                   "    INDEX 01 04:00:00\r\n");
    EXPECT_TRUE(sheet.textIsUtf8) << "a byte-order mark says UTF-8";
    // PERFORMER, TITLE and REM GENRE ahead of the first TRACK describe the disc; after a TRACK
    // line they belong to that track. The sheet has both, so a text filed at the wrong level shows
    // up here.
    EXPECT_EQ("The Band", sheet.performer);
    EXPECT_EQ("Greatest Hits Live", sheet.title);
    EXPECT_EQ("Hard Rock", sheet.genre);
    ASSERT_EQ(1u, sheet.files.size());
    EXPECT_EQ("my disc.bin", sheet.files[0].name);
    EXPECT_EQ("BINARY", sheet.files[0].type);
    ASSERT_EQ(2u, sheet.tracks.size());
    EXPECT_EQ("Intro", sheet.tracks[0].title);
    // A track without its own PERFORMER stays empty; the disc's performer is not copied into it by
    // the parser.
    EXPECT_EQ("", sheet.tracks[0].performer);
    EXPECT_EQ("Second Song", sheet.tracks[1].title);
    EXPECT_EQ("Guest", sheet.tracks[1].performer);
    EXPECT_EQ("Jazz", sheet.tracks[1].genre);
    EXPECT_TRUE(sheet.tracks[1].isAudio());
    // index() gives a null pointer for an index the track lacks, so this has to be fatal before
    // the next line dereferences it.
    ASSERT_NE(nullptr, sheet.tracks[1].index(0));
    // Times become a count of CD frames, 75 to the second: 03:58:70 is 238 * 75 + 70 = 17920, and
    // 04:00:00 below is 18000, so the pregap is 80 frames long.
    EXPECT_EQ((3u * 60 + 58) * 75 + 70, sheet.tracks[1].index(0)->cdFrame);
    EXPECT_EQ(4u * 60 * 75, sheet.tracks[1].index(1)->cdFrame);
}

// In a bare FILE line the last word is the type and everything before it is the name, blanks
// included. The numbers and times here have single digits, which the parser must take as well.
TEST(CueSheet, BareFileNameWithBlanksAndTextEncoding) {
    const CueSheet sheet = parseOk("FILE my disc.wav WAVE\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n");
    EXPECT_EQ("my disc.wav", sheet.files[0].name);
    EXPECT_EQ("WAVE", sheet.files[0].type);
    // Plain ASCII without a byte-order mark does not count as UTF-8; the flag needs the mark or a
    // valid multi-byte sequence, as the next check shows.
    EXPECT_FALSE(sheet.textIsUtf8);
    EXPECT_TRUE(parseOk("TITLE \"Caf\xC3\xA9\"\nFILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n")
                    .textIsUtf8);
    // In UTF-8 the byte E9 opens a three-byte sequence, but the closing quote that follows is no
    // continuation byte, so the text cannot be UTF-8.
    EXPECT_FALSE(
        parseOk("TITLE \"Caf\xE9\"\nFILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n").textIsUtf8)
        << "a lone CP1252 byte is no UTF-8";
}

// errorPart is a piece of the expected message, not the whole of it, so the wording around it may
// change without breaking a case.
struct BadSheet {
    const char* what;
    const char* text;
    const char* errorPart;
};

TEST(CueSheet, RefusesSheetsWithUncertainTrackBoundaries) {
    const BadSheet cases[] = {
        {"empty", "", "no TRACK"},
        {"track before file", "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: TRACK comes before"},
        {"index before track", "FILE a.bin BINARY\nINDEX 01 00:00:00\n", "line 2: INDEX comes"},
        {"frames 75", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n", "frames below 75"},
        {"seconds 60", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n", "out of range"},
        {"not a time", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00\n", "not mm:ss:ff"},
        {"letters in time", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 0a:00:00\n", "mm:ss:ff"},
        {"no INDEX 01", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n",
         "track 1 has no INDEX 01"},
        {"middle track without INDEX 01",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTRACK 03 AUDIO\n"
         "INDEX 01 01:00:00\n",
         "line 4: track 2 has no INDEX 01"},
        {"tracks out of order",
         "FILE a.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 "
         "01:00:00\n",
         "track 1 comes after track 2"},
        {"indexes out of order",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 00 00:00:00\n",
         "INDEX 0 of track 1 comes after INDEX 1"},
        {"index going back",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:02:00\nINDEX 01 00:01:00\n",
         "lies before its INDEX 0"},
        {"track number 0", "FILE a.bin BINARY\nTRACK 00 AUDIO\nINDEX 01 00:00:00\n",
         "no track number"},
        {"track number 100", "FILE a.bin BINARY\nTRACK 100 AUDIO\nINDEX 01 00:00:00\n",
         "no track number"},
        {"no mode", "FILE a.bin BINARY\nTRACK 01\nINDEX 01 00:00:00\n", "no mode"},
        {"unclosed title", "TITLE \"Open\nFILE a.bin BINARY\n", "line 1: the quote after TITLE"},
        {"unclosed file name", "FILE \"a.bin BINARY\n", "never closed"},
        {"file without type", "FILE a.bin\n", "needs a name and a type"},
    };
    // The checks are non-fatal so that one wrong message does not hide the remaining cases; what
    // tells which case failed.
    for (const BadSheet& c : cases) {
        CueSheet sheet;
        const CueResult result = parseCueSheet(c.text, sheet);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(std::string::npos, result.error.find(c.errorPart))
            << c.what << ": the error was \"" << result.error << "\"";
    }
}

// Cuts the sheet after each byte, from nothing up to the full text, so the end falls inside
// keywords, quotes and times. Either outcome is allowed, but an accepted sheet must have INDEX 01
// in each track and a refused one must give a reason.
TEST(CueSheet, EveryPrefixOfASheetIsHandled) {
    const std::string text = "PERFORMER \"A\"\nFILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nTITLE "
                             "\"One\"\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 "
                             "01:02:03\nINDEX 01 01:04:05\n";
    for (size_t size = 0; size <= text.size(); ++size) {
        CueSheet sheet;
        // The view is not terminated at its end: the rest of the sheet follows directly in memory,
        // so a parser that relied on a closing zero would read on into text that was cut off.
        const CueResult result = parseCueSheet(std::string_view(text).substr(0, size), sheet);
        if (result.ok)
            for (const CueTrack& track : sheet.tracks)
                EXPECT_NE(nullptr, track.index(1)) << size << " bytes";
        else
            EXPECT_FALSE(result.error.empty()) << size << " bytes";
    }
}

// --- splitting the image into tracks ---

constexpr uint64_t kSector = kSampleFramesPerCdFrame;

// The plan points into its sheet; moving both together keeps the pointers valid.
struct PlannedSheet {
    CueSheet sheet;
    RipPlan plan;
};

// Parses into result.sheet first and plans from that same object, since the plan keeps pointers
// into it; planning from a local sheet would leave them dangling. fileFrames holds one length per
// FILE line, in sample frames rather than CD frames.
PlannedSheet planOk(const std::string& text, const std::vector<uint64_t>& fileFrames) {
    PlannedSheet result;
    const CueResult parsed = parseCueSheet(text, result.sheet);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    std::string error;
    EXPECT_TRUE(planRip(result.sheet, fileFrames, result.plan, error)) << error;
    return result;
}

// Expected segments are written as file index, first frame, frame count. The fatal size check
// keeps the loop within both lists, but it leaves only this helper; the calling test carries on.
void expectSegments(const PlannedTrack& track, const std::vector<AudioSegment>& expected) {
    ASSERT_EQ(expected.size(), track.segments.size()) << "track " << track.track->number;
    uint64_t total = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].fileIndex, track.segments[i].fileIndex) << "segment " << i;
        EXPECT_EQ(expected[i].firstFrame, track.segments[i].firstFrame) << "segment " << i;
        EXPECT_EQ(expected[i].frameCount, track.segments[i].frameCount) << "segment " << i;
        total += expected[i].frameCount;
    }
    // The track's own length must equal the sum of its segments, also when it spans two files.
    EXPECT_EQ(total, track.frameCount);
}

// Tracks are cut at INDEX 01, not INDEX 00. Track 2 starts at 00:01:10, which is sector 85, and
// track 3 at 00:02:05, sector 155, giving lengths of 85, 70 and 45 sectors. The 17 sample frames
// that do not fill a sector go to the last track instead of being dropped.
TEST(RipPlan, PregapsStayWithThePreviousTrack) {
    const PlannedSheet planned = planOk("FILE a.bin BINARY\n"
                                        "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                        "TRACK 02 AUDIO\nINDEX 00 00:01:00\nINDEX 01 00:01:10\n"
                                        "TRACK 03 AUDIO\nINDEX 00 00:02:00\nINDEX 01 00:02:05\n",
                                        {200 * kSector + 17});
    const RipPlan& plan = planned.plan;
    ASSERT_EQ(3u, plan.tracks.size());
    expectSegments(plan.tracks[0], {{0, 0, 85 * kSector}});
    expectSegments(plan.tracks[1], {{0, 85 * kSector, 70 * kSector}});
    expectSegments(plan.tracks[2], {{0, 155 * kSector, 45 * kSector + 17}});
    EXPECT_EQ(0u, plan.hiddenPregapFrames);
}

// Track 1 starts at 00:02:00, sector 150 of 300. No earlier track exists to take the first 150
// sectors, so they are reported as hiddenPregapFrames instead of being lost silently.
TEST(RipPlan, AudioBeforeTheFirstTrackBelongsToNone) {
    const PlannedSheet planned =
        planOk("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:02:00\n",
               {300 * kSector});
    const RipPlan& plan = planned.plan;
    expectSegments(plan.tracks[0], {{0, 150 * kSector, 150 * kSector}});
    EXPECT_EQ(150 * kSector, plan.hiddenPregapFrames);
}

// Track 2 has INDEX 00 in the first file and INDEX 01 in the second. Track 1 therefore keeps the
// first file to its very end, 100 sectors and 3 frames, and track 2 has no segment there.
TEST(RipPlan, PregapAtTheEndOfThePreviousFile) {
    // One file per track, the next track's pregap kept in the file before.
    const PlannedSheet planned = planOk("FILE \"1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                        "TRACK 02 AUDIO\nINDEX 00 00:01:00\n"
                                        "FILE \"2.wav\" WAVE\nINDEX 01 00:00:00\n"
                                        "TRACK 03 AUDIO\nINDEX 01 00:00:40\n",
                                        {100 * kSector + 3, 90 * kSector});
    const RipPlan& plan = planned.plan;
    ASSERT_EQ(3u, plan.tracks.size());
    expectSegments(plan.tracks[0], {{0, 0, 100 * kSector + 3}});
    expectSegments(plan.tracks[1], {{1, 0, 40 * kSector}});
    expectSegments(plan.tracks[2], {{1, 40 * kSector, 50 * kSector}});
}

// Track 2 starts at sector 50 of a 60-sector file and ends where track 3 starts, at sector 30 of
// the next. It needs two segments, 10 and 30 sectors, in playing order.
TEST(RipPlan, TrackRunsOnIntoTheNextFile) {
    const PlannedSheet planned = planOk("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                        "TRACK 02 AUDIO\nINDEX 01 00:00:50\n"
                                        "FILE b.bin BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:30\n",
                                        {60 * kSector, 80 * kSector});
    const RipPlan& plan = planned.plan;
    expectSegments(plan.tracks[1], {{0, 50 * kSector, 10 * kSector}, {1, 0, 30 * kSector}});
    expectSegments(plan.tracks[2], {{1, 30 * kSector, 50 * kSector}});
}

// The data file's length is given as 0 and planning still succeeds, so the check against the end
// of the file must not be applied to data tracks. The skipped track leaves a note for the user.
TEST(RipPlan, DataTrackIsSkippedAndEndsTheTrackBefore) {
    const PlannedSheet planned =
        planOk("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
               "FILE d.bin BINARY\nTRACK 02 MODE1/2048\nINDEX 01 00:00:00\n",
               {70 * kSector, 0});
    const RipPlan& plan = planned.plan;
    ASSERT_EQ(1u, plan.tracks.size());
    expectSegments(plan.tracks[0], {{0, 0, 70 * kSector}});
    ASSERT_EQ(1u, plan.notes.size());
    EXPECT_NE(std::string::npos, plan.notes[0].find("track 2 is a data track")) << plan.notes[0];
}

// These sheets are valid as text; what is wrong only shows once the lengths in fileFrames or the
// order of the starts are looked at.
struct BadPlan {
    const char* what;
    const char* text;
    std::vector<uint64_t> fileFrames;
    const char* errorPart;
};

// The limits are exact: a file of 75 sectors has sectors 0 to 74, so a start at 00:01:00, sector
// 75, leaves nothing to rip and is refused. Two tracks with the same start are refused too, since
// the first would be empty.
TEST(RipPlan, RefusesTracksOutsideTheirFilesOrOutOfPlace) {
    const BadPlan cases[] = {
        {"start past the end",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:02:00\n",
         {100 * kSector},
         "starts at or after the end of a.bin"},
        {"start at the end",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:01:00\n",
         {75 * kSector},
         "starts at or after the end"},
        {"same start",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:10\nTRACK 02 AUDIO\nINDEX 01 "
         "00:00:10\n",
         {100 * kSector},
         "track 2 does not start after"},
        {"going back",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:20\nTRACK 02 AUDIO\nINDEX 01 "
         "00:00:10\n",
         {100 * kSector},
         "line 5: track 2 does not start after"},
        {"only data",
         "FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
         {100 * kSector},
         "no AUDIO tracks"},
    };
    for (const BadPlan& c : cases) {
        CueSheet sheet;
        // Proves that the parser accepts the sheet, so the failure expected below comes from
        // planRip.
        ASSERT_TRUE(parseCueSheet(c.text, sheet).ok) << c.what;
        RipPlan plan;
        std::string error;
        EXPECT_FALSE(planRip(sheet, c.fileFrames, plan, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.errorPart))
            << c.what << ": the error was \"" << error << "\"";
    }
}

// --- file names from titles ---

TEST(SafeFileName, TitlesNeverLeaveTheOutputFolder) {
    // Separators and control bytes each become one underscore, so no title can name another
    // folder. CON and lpt1.txt get a leading underscore because Windows reserves such names even
    // with an extension, while COM10 is an ordinary name. A title trimmed to nothing leaves just
    // the number, without the dash.
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Intro", "03 - Intro.mp3"},
        {"AC/DC: Live?", "03 - AC_DC_ Live_.mp3"},
        {"..\\..\\Windows\\evil", "03 - .._.._Windows_evil.mp3"},
        {"a<b>c|d*e\"f", "03 - a_b_c_d_e_f.mp3"},
        {"tab\there\x01", "03 - tab_here_.mp3"},
        {"  Padded. . .  ", "03 - Padded.mp3"},
        {"...", "03.mp3"},
        {"", "03.mp3"},
        {"CON", "03 - _CON.mp3"},
        {"lpt1.txt", "03 - _lpt1.txt.mp3"},
        {"COM10", "03 - COM10.mp3"},
        {"Caf\xE9", "03 - Caf\xE9.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, trackFileName(3, c.title)) << "title \"" << c.title << "\"";
}

TEST(SafeFileName, LongTitlesAreCutAndStillEndCleanly) {
    // The x's stop one short of the limit, so the blank takes the last place within it. Trimming
    // must come after the cut: done before, it would find a y at the end, and the name would be
    // left ending in a blank.
    const std::string title = std::string(kMaxTitleInFileName - 1, 'x') + " .yyyy";
    const std::string part = safeFileNamePart(title);
    EXPECT_EQ(std::string(kMaxTitleInFileName - 1, 'x'), part)
        << "cut at the limit, then the blank and dot left at the end dropped";
}

} // namespace
