// The cue sheet reader, the split of an image into tracks, and file names
// made from track titles.
#include "cd_audio.h"
#include "sheets/cue_sheet.h"
#include "sheets/cue_text.h"
#include "naming/device_names.h"
#include "sheets/rip_plan.h"
#include "naming/safe_file_name.h"
#include "support/utf16_text.h"

#include <gtest/gtest.h>

namespace {

// Checks the path from the bytes of a cue sheet to the pieces of audio each track is ripped from,
// then the rules for file names. Text goes through parseCueSheet into a CueSheet; planRip takes
// that sheet with one size per FILE line and gives a RipPlan of segments, each a file, a first
// byte and a count of frames. The helpers parseOk and planOk report a failure but still return, so
// many tests assert a list's size before they index it. Refusals come from tables of cases,
// matched by a part of the error text. The tests of titles and device names at the end need
// neither sheet nor plan.
CueSheet parseOk(const std::string& text) {
    CueSheet sheet;
    const Outcome result = parseCueSheet(text, sheet);
    EXPECT_TRUE(result.ok) << result.error;
    return sheet;
}

// Keywords count in either case, as "track 02 audio" shows, and a bare value runs to the end of
// its line with the blanks behind it dropped. A line after a TRACK belongs to that track, so the
// second PERFORMER and GENRE leave the disc's own alone.
TEST(CueSheet, ReadsDiscAndTrackTextsQuotedAndBare) {
    const CueSheet sheet = parseOk("\xEF\xBB\xBFREM GENRE \"Hard Rock\"\r\n"
                                   "REM DATE 1999\r\n"
                                   "REM DISCNUMBER 2\r\n"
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
                                   "    REM DATE 2005\r\n"
                                   "    FLAGS DCP\r\n"
                                   "    INDEX 00 03:58:70\r\n"
                                   "    INDEX 01 04:00:00\r\n");
    EXPECT_TRUE(sheet.textIsUtf8()) << "a byte-order mark says UTF-8";
    EXPECT_EQ("The Band", sheet.performer);
    EXPECT_EQ("Greatest Hits Live", sheet.title);
    EXPECT_EQ("Hard Rock", sheet.genre);
    // Track 2 has a REM DATE 2005 further down; it must not take the place of the disc's 1999.
    EXPECT_EQ("1999", sheet.date) << "a date is the disc's";
    EXPECT_EQ("2", sheet.discNumber);
    ASSERT_EQ(1u, sheet.files.size());
    EXPECT_EQ("my disc.bin", sheet.files[0].name);
    EXPECT_EQ("BINARY", sheet.files[0].type);
    ASSERT_EQ(2u, sheet.tracks.size());
    EXPECT_EQ("Intro", sheet.tracks[0].title);
    EXPECT_EQ("", sheet.tracks[0].performer);
    EXPECT_EQ("Second Song", sheet.tracks[1].title);
    EXPECT_EQ("Guest", sheet.tracks[1].performer);
    EXPECT_EQ("Jazz", sheet.tracks[1].genre);
    EXPECT_TRUE(sheet.tracks[1].audio);
    ASSERT_NE(nullptr, sheet.tracks[1].index(0));
    // A sector is 1/75 second: 3 min 58 s is 238 s, or 17850 sectors, and 70 frames more make
    // 17920. INDEX 01 at 4 minutes is sector 18000, so the pregap is 80 sectors long.
    EXPECT_EQ((3u * 60 + 58) * 75 + 70, sheet.tracks[1].index(0)->sector);
    EXPECT_EQ(4u * 60 * 75, sheet.tracks[1].index(1)->sector);
}

TEST(CueSheet, BareFileNameWithBlanksAndTextEncoding) {
    // Without quotes the last word is the type and the words before it are the name, blanks and
    // all. Numbers need no leading zeros: "1" and "0:0:0" are read like "01" and "00:00:00".
    const CueSheet sheet = parseOk("FILE my disc.wav WAVE\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n");
    EXPECT_EQ("my disc.wav", sheet.files[0].name);
    EXPECT_EQ("WAVE", sheet.files[0].type);
    // Plain ASCII does not count as UTF-8. A sheet without a mark needs a valid sequence of
    // several bytes, such as C3 A9 in the next one; E9 in the last would open a sequence of three,
    // but a quote follows it.
    EXPECT_FALSE(sheet.textIsUtf8());
    EXPECT_TRUE(parseOk("TITLE \"Caf\xC3\xA9\"\nFILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n")
                    .textIsUtf8());
    EXPECT_FALSE(parseOk("TITLE \"Caf\xE9\"\nFILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 1 0:0:0\n")
                     .textIsUtf8())
        << "a lone CP1252 byte is no UTF-8";
}

// A sheet that must be refused, with a piece of the error it must give. The text is a std::string
// because the UTF-16 and UTF-32 cases hold zero bytes, at which a C string would end.
struct BadSheet {
    const char* what;
    std::string text;
    const char* errorPart;
};

template <size_t N> void expectRefusals(const BadSheet (&cases)[N]) {
    for (const BadSheet& c : cases) {
        CueSheet sheet;
        const Outcome result = parseCueSheet(c.text, sheet);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(std::string::npos, result.error.find(c.errorPart))
            << c.what << ": the error was \"" << result.error << "\"";
    }
}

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
    expectRefusals(cases);
}

TEST(CueSheet, EveryPrefixOfASheetIsHandled) {
    const std::string text = "PERFORMER \"A\"\nFILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nTITLE "
                             "\"One\"\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 "
                             "01:02:03\nINDEX 01 01:04:05\n";
    // The loop goes from the empty text to the whole sheet, so the cut falls inside each keyword,
    // quote, number and line end. Either the reader refuses with a message, or each audio track it
    // returns has its INDEX 01, where a rip of it begins.
    for (size_t size = 0; size <= text.size(); ++size) {
        CueSheet sheet;
        const Outcome result = parseCueSheet(std::string_view(text).substr(0, size), sheet);
        if (result.ok)
            for (const CueTrack& track : sheet.tracks) // a mode cut short is one not known
                EXPECT_TRUE(!track.audio || track.index(1) != nullptr) << size << " bytes";
        else
            EXPECT_FALSE(result.error.empty()) << size << " bytes";
    }
}

TEST(CueSheet, TrackModesGiveTheirSectorSizes) {
    // The size comes from the modes known, not from the number in the name: MODE3/2352 and
    // AUDIO/2352 give 0, which stands for a mode not known. Such a sheet is still accepted, and
    // the track is not audio. CDG is known, with 2448 bytes, yet does not count as audio either.
    const struct {
        const char* mode;
        uint32_t sectorBytes;
        bool audio;
    } cases[] = {
        {"AUDIO", 2352, true},       {"audio", 2352, true},       {"CDG", 2448, false},
        {"MODE1/2048", 2048, false}, {"MODE1/2352", 2352, false}, {"MODE2/2048", 2048, false},
        {"MODE2/2324", 2324, false}, {"MODE2/2336", 2336, false}, {"mode2/2352", 2352, false},
        {"CDI/2336", 2336, false},   {"CDI/2352", 2352, false},   {"MODE3/2352", 0, false},
        {"AUDIO/2352", 0, false},
    };
    for (const auto& c : cases) {
        const CueSheet sheet =
            parseOk(std::string("FILE a.bin BINARY\nTRACK 01 ") + c.mode + "\nINDEX 01 00:00:00\n");
        ASSERT_EQ(1u, sheet.tracks.size()) << c.mode;
        EXPECT_EQ(c.sectorBytes, sheet.tracks[0].sectorBytes) << c.mode;
        EXPECT_EQ(c.audio, sheet.tracks[0].audio) << c.mode;
    }
}

// A data track is skipped whatever its INDEX lines are; the same faults in an
// audio track refuse the sheet (RefusesSheetsWithUncertainTrackBoundaries).
TEST(CueSheet, DataTracksFaultsAreKeptAsNotes) {
    // indexesKept counts the INDEX lines that survive: with INDEX 00 at 9 s and INDEX 01 at 3 s
    // the first is kept and the second dropped. An empty faultPart means that no fault may be
    // noted, as for a data track with no INDEX at all.
    const struct {
        const char* what;
        const char* dataTrack;
        size_t indexesKept;
        const char* faultPart;
    } cases[] = {
        {"no INDEX at all", "TRACK 02 MODE1/2352\n", 0, ""},
        {"only INDEX 00", "TRACK 02 MODE1/2352\nINDEX 00 00:00:00\n", 1, ""},
        {"bad time", "TRACK 02 MODE1/2048\nINDEX 01 00:00:75\n", 0, "line 6: the time"},
        {"index going back", "TRACK 02 MODE2/2352\nINDEX 00 00:09:00\nINDEX 01 00:03:00\n", 1,
         "line 7: INDEX 1 of track 2 lies before"},
        {"index numbers out of order", "TRACK 02 CDI/2352\nINDEX 01 00:00:00\nINDEX 00 00:01:00\n",
         1, "comes after INDEX 1"},
        {"bad index number", "TRACK 02 MODE1/2352\nINDEX x 00:00:00\n", 0, "no index number"},
    };
    for (const auto& c : cases) {
        const CueSheet sheet =
            parseOk(std::string("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                "FILE \"<Filename>.iso\" BINARY\n") +
                    c.dataTrack);
        ASSERT_EQ(2u, sheet.tracks.size()) << c.what;
        const CueTrack& data = sheet.tracks[1];
        EXPECT_EQ(1u, data.fileIndex) << c.what;
        EXPECT_EQ(c.indexesKept, data.indexes.size()) << c.what;
        // An empty faultPart is found in whatever text there is, so for those cases the comparison
        // below does the work: the fault must be empty exactly when none is expected.
        EXPECT_NE(std::string::npos, data.ignoredFault.find(c.faultPart))
            << c.what << ": the fault was \"" << data.ignoredFault << "\"";
        EXPECT_EQ(*c.faultPart == '\0', data.ignoredFault.empty()) << c.what;
    }
}

// The sheet's bytes read as UTF-16 (with and without a mark), UTF-8 and the
// ANSI code page, with CR, LF and CRLF line ends in any mix.
TEST(CueSheet, ReadsEveryEncodingAndLineEnd) {
    const std::string sheet = "TITLE \"Album\"\rFILE \"a b.bin\" BINARY\r\n"
                              "TRACK 01 AUDIO\nTITLE \"One\"\r\rINDEX 01 00:00:00\n\r"
                              "TRACK 02 AUDIO\rINDEX 01 00:01:00\r\n";
    // "Zoë" and a character beyond the basic plane, U+1F3B5, for the title of track 2.
    const std::string utf8Title = "Zo\xC3\xAB \xF0\x9F\x8E\xB5";
    const std::u16string title = u"TITLE \"Zo\u00EB \U0001F3B5\"\n";
    // The sheet and the title are turned into UTF-16 apart and then joined, so only the first part
    // may get a mark. The added TITLE comes after TRACK 02 and so names track 2. Pure ASCII is
    // reported as Ansi, and an ANSI byte such as EB stays in the title as it was.
    const struct {
        const char* what;
        std::string bytes;
        CueTextEncoding encoding;
        std::string title;
    } cases[] = {
        {"UTF-16 LE with mark", utf16Bytes(sheet, false, true) + utf16Bytes(title, false, false),
         CueTextEncoding::Utf16LittleEndian, utf8Title},
        {"UTF-16 BE with mark", utf16Bytes(sheet, true, true) + utf16Bytes(title, true, false),
         CueTextEncoding::Utf16BigEndian, utf8Title},
        {"UTF-16 LE without mark", utf16Bytes(sheet + "TITLE Two", false, false),
         CueTextEncoding::Utf16LittleEndian, "Two"},
        {"UTF-16 BE without mark", utf16Bytes(sheet + "TITLE Two", true, false),
         CueTextEncoding::Utf16BigEndian, "Two"},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + sheet + "TITLE Two", CueTextEncoding::Utf8, "Two"},
        {"UTF-8 without mark", sheet + "TITLE \"" + utf8Title + "\"", CueTextEncoding::Utf8,
         utf8Title},
        {"ANSI", sheet + "TITLE Zo\xEB", CueTextEncoding::Ansi, "Zo\xEB"},
        {"ASCII", sheet + "TITLE Two", CueTextEncoding::Ansi, "Two"},
    };
    for (const auto& c : cases) {
        CueSheet parsed;
        const Outcome result = parseCueSheet(c.bytes, parsed);
        ASSERT_TRUE(result.ok) << c.what << ": " << result.error;
        EXPECT_EQ(c.encoding, parsed.encoding) << c.what;
        EXPECT_EQ(c.encoding != CueTextEncoding::Ansi, parsed.textIsUtf8()) << c.what;
        EXPECT_EQ("Album", parsed.title) << c.what;
        ASSERT_EQ(1u, parsed.files.size()) << c.what;
        EXPECT_EQ("a b.bin", parsed.files[0].name) << c.what;
        ASSERT_EQ(2u, parsed.tracks.size()) << c.what;
        EXPECT_EQ("One", parsed.tracks[0].title) << c.what;
        EXPECT_EQ(c.title, parsed.tracks[1].title) << c.what;
        EXPECT_EQ(75u, parsed.tracks[1].index(1)->sector) << c.what;
        EXPECT_EQ(9, parsed.tracks[1].index(1)->line)
            << c.what << ": CR, LF and CRLF each end one line";
    }
}

TEST(CueSheet, RefusesUtf32AndKeepsLineNumbersInOtherEncodings) {
    const std::string body = "FILE a.bin BINARY\r\nTRACK 01 AUDIO\r\n";
    // The length is given because the mark holds zero bytes. Its first two bytes are also the mark
    // of UTF-16 LE, so a reader must look for the longer mark first or it would take this sheet
    // for UTF-16.
    std::string utf32Le = std::string("\xFF\xFE\0\0", 4), utf32LeBare, utf32Be;
    for (char c : body) {
        // The body is ASCII, so each character fills one byte of its four; the three zeros follow
        // it in little-endian order and come before it in big-endian.
        utf32Le += std::string{c, '\0', '\0', '\0'};
        utf32LeBare += std::string{c, '\0', '\0', '\0'};
        utf32Be += std::string{'\0', '\0', '\0', c};
    }
    const BadSheet cases[] = {
        {"UTF-32 LE with mark", utf32Le, "UTF-32 (little-endian)"},
        {"UTF-32 LE without mark", utf32LeBare, "UTF-32 (little-endian)"},
        {"UTF-32 BE without mark", utf32Be, "UTF-32 (big-endian)"},
        {"UTF-32 BE with mark", std::string("\0\0\xFE\xFF", 4) + utf32Be, "UTF-32 (big-endian)"},
        {"UTF-16 missing INDEX 01", utf16Bytes(body, false, true),
         "line 2: track 1 has no INDEX 01"},
        {"CR-only missing INDEX 01", "FILE a.bin BINARY\rTRACK 01 AUDIO\r\rTRACK 02 AUDIO\r",
         "line 2: track 1 has no INDEX 01"},
    };
    expectRefusals(cases);
}

TEST(CueText, OddUtf16IsReplacedNotLost) {
    // A lone high surrogate, a lone low one, and a last byte without its pair.
    CueText text;
    // Eleven bytes, with the length given because of the zeros: the mark, Z, D800 without its low
    // half, Y, DC00 without its high half, and the single byte X.
    const Outcome decoded = decodeCueText(std::string("\xFF\xFEZ\0\x00\xD8Y\0\x00\xDCX", 11), text);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // EF BF BD is U+FFFD, one for each broken piece. Y survives, so a lone high surrogate does not
    // swallow the unit behind it.
    EXPECT_EQ("Z\xEF\xBF\xBDY\xEF\xBF\xBD\xEF\xBF\xBD", text.text);
    EXPECT_TRUE(text.byteOrderMark);
}

// --- splitting the image into tracks ---

constexpr uint64_t kSector = kFramesPerSector;       // frames
// Segments start at a byte and last a number of frames, so places are written with this one and
// lengths with kSector. A frame is 4 bytes, two 16-bit samples, and 588 of them make a sector of
// 2352 bytes.
constexpr uint64_t kAudioSector = kAudioSectorBytes; // bytes

// The plan points into its sheet; moving both together keeps the pointers valid.
struct PlannedSheet {
    CueSheet sheet;
    // Copying the struct instead would leave the copy's plan pointing into the first sheet, which
    // may be gone by then.
    RipPlan plan;
    Outcome outcome; // the plan's warnings and notes
};

PlannedSheet planOk(const std::string& text, const std::vector<uint64_t>& fileBytes) {
    PlannedSheet result;
    // The sheet goes into the result before planRip sees it, as the plan keeps pointers into it; a
    // plan made from a separate local sheet would point at a dead object once this returns.
    result.sheet = parseOk(text);
    result.outcome = planRip(result.sheet, fileBytes, result.plan);
    EXPECT_TRUE(result.outcome.ok) << result.outcome.error;
    return result;
}

// A segment as the tests write it: the file, its first byte, its frames.
void expectSegments(const PlannedTrack& track, const std::vector<AudioSegment>& expected) {
    ASSERT_EQ(expected.size(), track.segments.size()) << "track " << track.track->number;
    uint64_t total = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].fileIndex, track.segments[i].fileIndex)
            << "track " << track.track->number << " segment " << i;
        EXPECT_EQ(expected[i].firstByte, track.segments[i].firstByte)
            << "track " << track.track->number << " segment " << i;
        EXPECT_EQ(expected[i].frameCount, track.segments[i].frameCount)
            << "track " << track.track->number << " segment " << i;
        total += expected[i].frameCount;
    }
    // The track's own count must be the sum of its segments, or its length and the audio read for
    // it would part.
    EXPECT_EQ(total, track.frameCount);
}

std::vector<bool> readFiles(const std::string& text) {
    const CueSheet sheet = parseOk(text);
    std::vector<bool> read;
    const Outcome readable = filesToRead(sheet, read);
    EXPECT_TRUE(readable.ok) << readable.error;
    return read;
}

TEST(RipPlan, PregapsStayWithThePreviousTrack) {
    const PlannedSheet planned = planOk("FILE a.bin BINARY\n"
                                        "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                        "TRACK 02 AUDIO\nINDEX 00 00:01:00\nINDEX 01 00:01:10\n"
                                        "TRACK 03 AUDIO\nINDEX 00 00:02:00\nINDEX 01 00:02:05\n",
                                        {200 * kAudioSector + 4 * 17 + 3});
    const RipPlan& plan = planned.plan;
    ASSERT_EQ(3u, plan.tracks.size());
    // Track 2 has INDEX 01 at 00:01:10, sector 85, and track 1 runs up to there, over the pregap
    // that starts at sector 75. Track 3 starts at sector 155, so track 2 has 70 sectors and track
    // 3 the last 45 plus 17 odd frames; the 3 bytes behind them give the warning.
    expectSegments(plan.tracks[0], {{0, 0, 85 * kSector}});
    expectSegments(plan.tracks[1], {{0, 85 * kAudioSector, 70 * kSector}});
    expectSegments(plan.tracks[2], {{0, 155 * kAudioSector, 45 * kSector + 17}});
    EXPECT_EQ(0u, plan.hiddenPregapFrames);
    EXPECT_EQ((std::vector<std::string>{
                  "a.bin ends with 3 bytes that make no whole sample frame; they are left out"}),
              planned.outcome.warnings);
    EXPECT_TRUE(planned.outcome.notes.empty());
}

// It is where a hidden track lies: the start of the first track's file, or
// files of its own before the one of its INDEX 01 (read where they can be).
TEST(RipPlan, AudioBeforeTheFirstTrackBelongsToNone) {
    const PlannedSheet planned =
        planOk("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:02:00\n",
               {300 * kAudioSector});
    const RipPlan& plan = planned.plan;
    // INDEX 01 at two seconds is sector 150, so the track gets the second half of the 300 sectors
    // and the first half goes to hiddenTrack.
    expectSegments(plan.tracks[0], {{0, 150 * kAudioSector, 150 * kSector}});
    EXPECT_EQ(150 * kSector, plan.hiddenPregapFrames);
    // Dressed as a track so that expectSegments can check it; the track pointer serves only to
    // give messages a number.
    PlannedTrack hidden{plan.tracks[0].track, plan.hiddenTrack, plan.hiddenPregapFrames};
    expectSegments(hidden, {{0, 0, 150 * kSector}});
}

TEST(RipPlan, AHiddenPregapInFilesOfItsOwn) {
    const std::string text = "FILE \"00 - pregap.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n"
                             "FILE \"00b.wav\" WAVE\n"
                             "FILE \"01.wav\" WAVE\nINDEX 01 00:00:01\n";
    const PlannedSheet planned =
        planOk(text, {10 * kAudioSector + 2, 3 * kAudioSector, 90 * kAudioSector});
    expectSegments(planned.plan.tracks[0], {{2, kAudioSector, 89 * kSector}});
    EXPECT_EQ((std::vector<bool>{false, false, true}), readFiles(text));
    // The third file is false although one sector of the hidden audio lies in it: track 1 has that
    // file read already, and this list names only the files wanted besides.
    EXPECT_EQ((std::vector<bool>{true, true, false}), hiddenTrackFiles(parseOk(text)));
    PlannedTrack hidden{planned.plan.tracks[0].track, planned.plan.hiddenTrack,
                        planned.plan.hiddenPregapFrames};
    // The 2 odd bytes at the end of the first file make no whole frame, so its part stays at 10
    // sectors.
    expectSegments(hidden, {{0, 0, 10 * kSector}, {1, 0, 3 * kSector}, {2, 0, kSector}});
    EXPECT_TRUE(planned.outcome.notes.empty());
}

TEST(RipPlan, PregapAtTheEndOfThePreviousFile) {
    // One file per track, the next track's pregap kept in the file before.
    const PlannedSheet planned = planOk("FILE \"1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                        "TRACK 02 AUDIO\nINDEX 00 00:01:00\n"
                                        "FILE \"2.wav\" WAVE\nINDEX 01 00:00:00\n"
                                        "TRACK 03 AUDIO\nINDEX 01 00:00:40\n",
                                        {(100 * kSector + 3) * 4, 90 * kAudioSector});
    const RipPlan& plan = planned.plan;
    ASSERT_EQ(3u, plan.tracks.size());
    // Track 2's INDEX 00 at sector 75 does not end track 1, which runs to the end of 1.wav with
    // its 3 odd frames. In 2.wav track 3 starts at sector 40, which leaves 50 of the 90 for it.
    expectSegments(plan.tracks[0], {{0, 0, 100 * kSector + 3}});
    expectSegments(plan.tracks[1], {{1, 0, 40 * kSector}});
    expectSegments(plan.tracks[2], {{1, 40 * kAudioSector, 50 * kSector}});
}

TEST(RipPlan, TrackRunsOnIntoTheNextFile) {
    const PlannedSheet planned = planOk("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                        "TRACK 02 AUDIO\nINDEX 01 00:00:50\n"
                                        "FILE b.bin BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:30\n",
                                        {60 * kAudioSector, 80 * kAudioSector});
    const RipPlan& plan = planned.plan;
    // Track 2 starts at sector 50 of the 60 in a.bin, and track 3 at sector 30 of b.bin, so track
    // 2 is 10 sectors of one file and 30 of the next, in playing order.
    expectSegments(plan.tracks[1], {{0, 50 * kAudioSector, 10 * kSector}, {1, 0, 30 * kSector}});
    expectSegments(plan.tracks[2], {{1, 30 * kAudioSector, 50 * kSector}});
}

// The layouts of CD images with data tracks, as rippers write them. The
// files holding only data are given a size of 0: they are never read.
TEST(RipPlan, DataTracksNeverCostAudio) {
    // Only the data track's INDEX 01 varies, 3 s or 1 s. It must not matter, as the data has a
    // file to itself: both cases expect the same segments.
    const auto gameDisc = [](const char* dataStart) {
        return std::string("FILE \"Track 01.bin\" BINARY\n"
                           "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                           "FILE \"Track 02.bin\" BINARY\n"
                           "  TRACK 02 MODE1/2352\n    INDEX 00 00:00:00\n    INDEX 01 ") +
               dataStart +
               "\nFILE \"Track 03.bin\" BINARY\n"
               "  TRACK 03 AUDIO\n    INDEX 01 00:02:00\n"
               "FILE \"Track 04.bin\" BINARY\n"
               "  TRACK 04 AUDIO\n    INDEX 01 00:02:00\n";
    };
    const std::string enhancedCd = "FILE \"audio.bin\" BINARY\n"
                                   "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                   "TRACK 02 AUDIO\nINDEX 00 00:01:00\nINDEX 01 00:01:10\n"
                                   "FILE \"<Filename>.iso\" BINARY\nTRACK 03 MODE2/2352\n";
    // The MODE1/2048 case shows how a place is found: 10 s of data are 750 sectors of 2048 bytes,
    // and the 2 s up to INDEX 01 are 150 sectors of 2352, so track 2 starts at byte 750 * 2048 +
    // 150 * 2352. Those 150 sectors follow data and belong to no track, so pregaps lists them. A
    // data track's own pregap ends the audio before it: with INDEX 00 at 3 s, track 2 stops at
    // sector 225.
    const struct {
        const char* what;
        std::string text;
        std::vector<uint64_t> fileBytes;
        std::vector<std::vector<AudioSegment>> tracks;
        std::vector<bool> read;
        std::vector<PregapAfterData> pregaps;
    } cases[] = {
        {"one BIN per track, data INDEX 01 at 3 s",
         gameDisc("00:03:00"),
         {10 * kAudioSector, 0, 170 * kAudioSector, 170 * kAudioSector},
         {{{0, 0, 10 * kSector}},
          {{2, 150 * kAudioSector, 20 * kSector}, {3, 0, 150 * kSector}},
          {{3, 150 * kAudioSector, 20 * kSector}}},
         {true, false, true, true},
         {{3, 150 * kSector}}},
        {"one BIN per track, data INDEX 01 at 1 s",
         gameDisc("00:01:00"),
         {10 * kAudioSector, 0, 170 * kAudioSector, 170 * kAudioSector},
         {{{0, 0, 10 * kSector}},
          {{2, 150 * kAudioSector, 20 * kSector}, {3, 0, 150 * kSector}},
          {{3, 150 * kAudioSector, 20 * kSector}}},
         {true, false, true, true},
         {{3, 150 * kSector}}},
        {"enhanced CD, data file a placeholder",
         enhancedCd,
         {200 * kAudioSector, 0},
         {{{0, 0, 85 * kSector}}, {{0, 85 * kAudioSector, 115 * kSector}}},
         {true, false},
         {}},
        {"enhanced CD, data track with only INDEX 00",
         enhancedCd + "INDEX 00 00:00:00\n",
         {200 * kAudioSector, 0},
         {{{0, 0, 85 * kSector}}, {{0, 85 * kAudioSector, 115 * kSector}}},
         {true, false},
         {}},
        {"data track times behind the audio's, in its own file",
         "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 "
         "00:20:00\nFILE d.bin BINARY\nTRACK 03 MODE1/2048\nINDEX 01 00:05:00\n",
         {1600 * kAudioSector, 0},
         {{{0, 0, 1500 * kSector}}, {{0, 1500 * kAudioSector, 100 * kSector}}},
         {true, false},
         {}},
        {"one BIN, MODE1/2048 data then audio",
         "FILE disc.bin BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"
         "TRACK 02 AUDIO\nINDEX 00 00:10:00\nINDEX 01 00:12:00\n"
         "TRACK 03 AUDIO\nINDEX 01 00:20:00\n",
         {750 * 2048 + 900 * kAudioSector},
         {{{0, 750 * 2048 + 150 * kAudioSector, 600 * kSector}},
          {{0, 750 * 2048 + 750 * kAudioSector, 150 * kSector}}},
         {true},
         {{2, 150 * kSector}}},
        {"one BIN, audio then a data track with a pregap",
         "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "TRACK 02 AUDIO\nINDEX 01 00:01:00\n"
         "TRACK 03 MODE1/2352\nINDEX 00 00:03:00\nINDEX 01 00:05:00\n",
         {600 * kAudioSector},
         {{{0, 0, 75 * kSector}}, {{0, 75 * kAudioSector, 150 * kSector}}},
         {true},
         {}},
        {"one BIN, MODE2/2336 data in the middle",
         "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "TRACK 02 MODE2/2336\nINDEX 01 00:01:00\n"
         "TRACK 03 AUDIO\nINDEX 01 00:02:00\n",
         {75 * kAudioSector + 75 * 2336 + 75 * kAudioSector},
         {{{0, 0, 75 * kSector}}, {{0, 75 * kAudioSector + 75 * 2336, 75 * kSector}}},
         {true},
         {}},
        {"data tracks out of order after the audio",
         "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "TRACK 02 MODE1/2352\nINDEX 01 00:01:00\nTRACK 03 MODE1/2352\nINDEX 01 00:00:30\n",
         {200 * kAudioSector},
         {{{0, 0, 75 * kSector}}},
         {true},
         {}},
        {"a data track of a mode not known, last",
         "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "TRACK 02 MODE9/1234\nINDEX 01 00:01:00\n",
         {200 * kAudioSector},
         {{{0, 0, 75 * kSector}}},
         {true},
         {}},
        {"a data track with a bad time, in its own file",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "FILE d.bin BINARY\nTRACK 02 MODE1/2352\nINDEX 01 00:00:99\n"
         "FILE b.bin BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n",
         {10 * kAudioSector, 0, 20 * kAudioSector},
         {{{0, 0, 10 * kSector}}, {{2, 0, 20 * kSector}}},
         {true, false, true},
         {}},
    };
    // Data tracks behind the last audio may go back in time or have a mode not known, since no
    // audio has to be placed after them; the first of them still ends the audio before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlannedSheet planned = planOk(c.text, c.fileBytes);
        const RipPlan& plan = planned.plan;
        ASSERT_EQ(c.tracks.size(), plan.tracks.size());
        for (size_t t = 0; t < c.tracks.size(); ++t)
            expectSegments(plan.tracks[t], c.tracks[t]);
        EXPECT_EQ(c.read, readFiles(c.text));
        ASSERT_EQ(c.pregaps.size(), plan.pregapsAfterData.size());
        for (size_t i = 0; i < c.pregaps.size(); ++i) {
            EXPECT_EQ(c.pregaps[i].trackNumber, plan.pregapsAfterData[i].trackNumber);
            EXPECT_EQ(c.pregaps[i].frames, plan.pregapsAfterData[i].frames);
        }
        // One note for each track left out: the sheet's tracks less the audio ones.
        EXPECT_EQ(planned.sheet.tracks.size() - c.tracks.size(), planned.outcome.notes.size());
    }
}

TEST(RipPlan, NotesSayWhichTracksAreSkippedAndWarnsOfUncertainEnds) {
    const PlannedSheet planned = planOk("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                        "TRACK 02 MODE1/2048\nINDEX 01 00:00:75\n"
                                        "FILE b.bin BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n"
                                        "TRACK 04 CDG\n"
                                        "FILE c.bin BINARY\nTRACK 05 FOO\nINDEX 01 00:00:00\n",
                                        {10 * kAudioSector, 20 * kAudioSector, 0});
    const RipPlan& plan = planned.plan;
    EXPECT_EQ((std::vector<std::string>{
                  "track 2 is a data track (MODE1/2048) and is not ripped; a broken INDEX line "
                  "of it is left out (line 5: the time '00:00:75' is out of range (seconds must "
                  "be below 60, frames below 75))",
                  "track 4 is a CD+G track (audio with graphics in its subcode), which is not "
                  "ripped",
                  "track 5 is of the mode FOO, which is not known, and is not ripped"}),
              planned.outcome.notes);
    // Only tracks 2 and 4 are warned of: each shares a file with the audio before it and has no
    // place where that audio would end. So track 1 gets the 10 sectors of a.bin and track 3 the 20
    // of b.bin. Track 5 has a file of its own and cuts nothing.
    EXPECT_EQ((std::vector<std::string>{
                  "track 2 (MODE1/2048) has no INDEX line that can be read, so track 1 is taken "
                  "to run to the end of a.bin",
                  "track 4 (CDG) has no INDEX line that can be read, so track 3 is taken to run "
                  "to the end of b.bin"}),
              planned.outcome.warnings);
    expectSegments(plan.tracks[0], {{0, 0, 10 * kSector}});
    expectSegments(plan.tracks[1], {{1, 0, 20 * kSector}});
}

// A sheet that parses but must not be planned. fileBytes has one size per FILE line.
struct BadPlan {
    const char* what;
    const char* text;
    std::vector<uint64_t> fileBytes;
    const char* errorPart;
};

TEST(RipPlan, RefusesTracksOutsideTheirFilesOrOutOfPlace) {
    // In "start at the end" the 75 sectors are used up and the 3 bytes left make no frame, so the
    // track would be empty. A data track straight after audio must start behind it, since its
    // start is where that audio ends. After MODE7/1000 the audio's first byte cannot be worked
    // out, as the size of the 50 sectors before it is not known.
    const BadPlan cases[] = {
        {"start past the end",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:02:00\n",
         {100 * kAudioSector},
         "starts at or after the end of a.bin"},
        {"start at the end",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:01:00\n",
         {75 * kAudioSector + 3},
         "starts at or after the end"},
        {"same start",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:10\nTRACK 02 AUDIO\nINDEX 01 "
         "00:00:10\n",
         {100 * kAudioSector},
         "line 5: track 2 does not start after"},
        {"going back",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:20\nTRACK 02 AUDIO\nINDEX 01 "
         "00:00:10\n",
         {100 * kAudioSector},
         "line 5: track 2 does not start after"},
        {"data track inside the audio track before it",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:00:20\n"
         "TRACK 02 MODE1/2352\nINDEX 01 00:00:10\n",
         {100 * kAudioSector},
         "line 6: track 2 does not start after"},
        {"data track going back in the audio's file",
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 "
         "00:00:50\nTRACK 03 MODE1/2352\nINDEX 01 00:00:40\n",
         {100 * kAudioSector},
         "line 7: track 3 does not start after"},
        {"audio after a mode not known",
         "FILE a.bin BINARY\nTRACK 01 MODE7/1000\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 "
         "00:00:50\n",
         {100 * kAudioSector},
         "line 5: the audio's place in a.bin is not known: track 1 before it is of the mode "
         "MODE7/1000"},
        {"only data",
         "FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
         {100 * kAudioSector},
         "no AUDIO tracks"},
    };
    for (const BadPlan& c : cases) {
        CueSheet sheet;
        // The sheet has to parse, so that the refusal below can come only from planRip.
        ASSERT_TRUE(parseCueSheet(c.text, sheet).ok) << c.what;
        RipPlan plan;
        const Outcome planned = planRip(sheet, c.fileBytes, plan);
        EXPECT_FALSE(planned.ok) << c.what;
        EXPECT_NE(std::string::npos, planned.error.find(c.errorPart))
            << c.what << ": the error was \"" << planned.error << "\"";
    }
}

// --- file names from titles ---

// A title gives at most 120 characters of a file name, as the README says.
TEST(SafeFileName, LongTitlesAreCutAndStillEndCleanly) {
    // The 119 letters and the blank are 120 characters, so the cut falls right behind the blank.
    // Windows drops blanks and dots from the end of a name, so a part must not end in one.
    const std::string title = std::string(119, 'x') + " .yyyy";
    const std::string part = safeFileNamePart(title);
    EXPECT_EQ(std::string(119, 'x'), part)
        << "cut at the limit, then the blank and dot left at the end dropped";

    std::string japanese;
    // 130 characters are 390 bytes; 120 of them are kept, 360 bytes. A limit counted in bytes
    // would stop after 40.
    for (size_t i = 0; i < 120 + 10; ++i)
        japanese += "\xE5\xA4\x9C"; // three bytes, one character
    EXPECT_EQ(japanese.substr(0, 3 * 120), safeFileNamePart(japanese))
        << "the limit counts characters, and none is split";
}

// Every spelling Windows opens as a device, and near misses that are files.
TEST(DeviceNames, AreKnownInEverySpelling) {
    // Case, an extension, a colon, a folder in front and blanks or dots at the end do not hide a
    // device name. C2 B9, C2 B2 and C2 B3 are the superscript digits 1, 2 and 3, which count as
    // port numbers. A pipe and the bare volume \\.\C: are devices by their prefix.
    const char* const devices[] = {
        "CON",
        "nul.mp3",
        "Com1.tar.gz",
        "LPT9",
        "aux .txt",
        "PRN",
        "NUL:",
        "CON:",
        "c:con",
        "nul.",
        "nul. .",
        "CON   ",
        "conin$",
        "CONOUT$.txt",
        "COM0",
        "lpt0.mp3",
        "COM\xC2\xB9",
        "lpt\xC2\xB3.mp3",
        "Com\xC2\xB2 .wav",
        "sub\\lpt9.mp3",
        "c:\\music\\nul.mp3",
        "out/com2.mp3",
        "\\\\.\\NUL",
        "\\\\?\\COM1",
        "//./nul",
        "\\??\\CON",
        "\\\\.\\pipe\\anything",
        "\\\\?\\C:\\x\\aux.mp3",
        "\\\\.\\C:",
    };
    for (const char* path : devices)
        EXPECT_TRUE(pathNamesDevice(path)) << path;
    // C2 B4 shares its first byte with the superscript digits but is an accent, and two digits
    // after COM are one too many. A device name used as a folder does not count, as in
    // c:\con\x.mp3, and \\.\C: with a path behind it leads to a file.
    const char* const files[] = {
        "CONSOLE.mp3",
        "COM10",
        "nul_.mp3",
        "xnul",
        "LPT",
        "COM",
        "COM\xC2\xB4",
        "COM\xC2\xB9\xC2\xB9",
        " nulx",
        "c:\\con\\x.mp3",
        "\\\\.\\C:\\music\\in.wav",
        "\\\\?\\UNC\\server\\share\\x.mp3",
        "music\\con.d\\x",
    };
    for (const char* path : files)
        EXPECT_FALSE(pathNamesDevice(path)) << path;
}

} // namespace
