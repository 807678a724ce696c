// A rip proved as a whole once its tracks are done, as a child process
// through the echoing encoder double: the AccurateRip database served by
// with_http_server.py on 127.0.0.1, the whole range of an image rip's log,
// and the rip's own log of each disc beside its tracks.
#include "host/served_disc_test.h"
#include "support/environment.h"
#include "support/hex_text.h"
#include "support/sample_logs.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

constexpr char kLog[] = "out\\disc.vantrel.log";
// The image: 60 sectors of 2352 bytes.
constexpr char kImageSize[] = "141120 bytes";

// "  Label:" and the value, the values of the log in one column.
std::string field(const std::string& label, const std::string& value) {
    std::string line = "  " + label + ":";
    line.resize(21, ' ');
    return line + value;
}

class RipLogTest : public ServedDiscTest {
  protected:
    HostRun rip(const std::vector<std::string>& more) const {
        std::vector<std::string> args = {"rip", "disc.cue",    "--output-dir",
                                         "out", "--overwrite", "--force"};
        args.insert(args.end(), more.begin(), more.end());
        return host_.run(args);
    }

    std::string ripLog(const std::string& path = kLog) const {
        const Bytes bytes = readFileBytes(host_.file(path));
        return std::string(bytes.begin(), bytes.end());
    }

    // Every track's records in the second pressing: all accurate.
    Bytes allAccurate() const {
        return accurateRipRecord({{5, 0x11111111}, {6, 0x22222222}, {7, 0x33333333}}) +
               accurateRipRecord(
                   {{12, tracks_[0].sums.v2}, {3, tracks_[1].sums.v1}, {9, tracks_[2].sums.v2}});
    }
};

// Asked once the tracks are done, in this process or from the workers'
// checksums: the same word on each track, and the files in place whatever
// it is.
TEST_F(RipLogTest, TheDatabasesWordOnEachTrackAfterTheRip) {
    const Bytes secondNotAccurate =
        accurateRipRecord({{12, tracks_[0].sums.v2}, {4, 0x0BADF00D}, {9, tracks_[2].sums.v1}});
    struct Case {
        const char* name;
        Bytes file; // empty: none served
        unsigned long exitCode;
        std::vector<std::string> said;
        size_t verdicts;
    } cases[] = {
        {"all-accurate",
         allAccurate(),
         0,
         {"Track  1  AccurateRip: accurately ripped (confidence 12, v2)",
          "Track  2  AccurateRip: accurately ripped (confidence 3, v1)",
          "Track  3  AccurateRip: accurately ripped (confidence 9, v2)"},
         3},
        {"one-not-accurate",
         secondNotAccurate,
         1,
         {"Track  2  AccurateRip: not accurate: v1 " + hex(tracks_[1].sums.v1, false) + ", v2 " +
              hex(tracks_[1].sums.v2, false) + "; the database has 0badf00d (confidence 4)",
          "1 of 3 tracks are not accurate by the AccurateRip database (their files are in place)"},
         3},
        {"not-in-database", {}, 0, {"Track  3  AccurateRip: disc not in the database"}, 3},
        // An entry no rip stands behind (confidence 0) is no match.
        {"confidence-0",
         accurateRipRecord({{0, tracks_[0].sums.v2}, {6, tracks_[1].sums.v2}, {9, 0x33333333}}),
         1,
         {"Track  1  AccurateRip: not accurate: ",
          "the database has " + hex(tracks_[0].sums.v2, false) + " (confidence 0)",
          "2 of 3 tracks are not accurate by the AccurateRip database"},
         3},
    };
    for (const char* jobs : {"1", "3"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " -j " + jobs);
            const std::string base =
                c.file.empty() ? server_ + "/files/" + c.name : serveDatabase(c.name, c.file);
            const HostRun run = rip({"-j", jobs, "--accuraterip-url", base});
            EXPECT_EQ(c.exitCode, run.exitCode) << describeRun(run);
            for (const std::string& said : c.said)
                EXPECT_TRUE(contains(run.out + run.err, said)) << "no '" << said << "'\n"
                                                               << describeRun(run);
            EXPECT_EQ(c.verdicts, occurrences(run.out, "AccurateRip: ")) << run.out;
            EXPECT_EQ((std::vector<std::string>{"01.mp3", "02.mp3", "03.mp3", "disc.vantrel.log"}),
                      filesIn(host_.file("out")));
        }
}

// A rip of another pressing (or with the read offset set wrong): found by
// the windows each track kept as it was encoded, here or in a worker, and
// proved by v2 read again; the offset said and kept in the rip's log.
TEST_F(RipLogTest, ARipAccurateOnlyAtAnOffsetSaysSoAndSucceeds) {
    const std::vector<oracle::AccurateRipSums> at = shiftedSums(tracks_, -588);
    const std::string base = serveDatabase(
        "shifted", accurateRipRecord({{5, 0x11111111}, {6, 0x22222222}, {7, 0x33333333}}) +
                       accurateRipRecord({{7, at[0].v1}, {8, at[1].v1}, {9, at[2].v1}}) +
                       accurateRipRecord({{2, at[0].v2}, {2, at[1].v2}, {2, at[2].v2}}));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const HostRun run = rip({"-j", jobs, "--accuraterip-url", base});
        EXPECT_EQ(0u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.out, "Track  2  AccurateRip: accurately ripped with offset -588 "
                                      "(pressing 2, confidence 8, v1+v2)"))
            << run.out;
        const std::string disc =
            "accurately ripped with offset -588: 3 of 3 tracks (pressing 2, confidence 7)";
        EXPECT_TRUE(contains(run.out, "AccurateRip on the disc: " + disc)) << run.out;
        const std::string log = ripLog();
        EXPECT_TRUE(contains(log, "  the disc: " + disc)) << log;
        EXPECT_TRUE(contains(log, field("AccurateRip", "accurately ripped with offset -588 "
                                                       "(pressing 2, confidence 9, v1+v2)")))
            << log;
    }
}

// The same disc with a hidden track of 5 sectors in a file of its own
// before it: ripped as track 0, outside what the database counts, and the
// tracks after it still found at their offset and read again for their v2.
// The IDs by hand, tracks at 5, 25 and 40, the lead-out at 65: id1 = 135
// (0x87), id2 = 5 + 25*2 + 40*3 + 65*4 = 435 (0x1b3), FreeDB as before.
TEST_F(RipLogTest, AHiddenTrackBesideADiscAccurateAtAnOffset) {
    writeFileBytes(host_.file("pregap.bin"), numberedPcm(5 * kFramesPerSector, 11));
    writeFileBytes(host_.file("hidden.cue"),
                   textBytes("FILE \"pregap.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
                             "    INDEX 00 00:00:00\r\nFILE \"disc.bin\" BINARY\r\n"
                             "    INDEX 01 00:00:00\r\n"
                             "  TRACK 02 AUDIO\r\n    INDEX 01 00:00:20\r\n"
                             "  TRACK 03 AUDIO\r\n    INDEX 01 00:00:35\r\n"));
    const std::vector<oracle::AccurateRipSums> at = shiftedSums(tracks_, 30);
    std::string folder = served_ + "\\hidden";
    for (const char* part : {"", "\\7", "\\8", "\\0"}) {
        folder += part;
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    writeFileBytes(
        folder + "\\dBAR-003-00000087-000001b3-06000003.bin",
        accurateRipRecord({{7, at[0].v1}, {8, at[1].v1}, {9, at[2].v1}}, 0x1b3, 0x87) +
            accurateRipRecord({{2, at[0].v2}, {2, at[1].v2}, {2, at[2].v2}}, 0x1b3, 0x87));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const HostRun run = host_.run({"rip", "hidden.cue", "--output-dir", "hidden", "--force",
                                       "-j", jobs, "--accuraterip-url", server_ + "/files/hidden"});
        EXPECT_EQ(0u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.out, "(a hidden track) are ripped as track 0")) << run.out;
        EXPECT_TRUE(contains(run.out, "AccurateRip on the disc: accurately ripped with offset +30: "
                                      "3 of 3 tracks (pressing 1, confidence 7)"))
            << run.out;
        EXPECT_EQ(3u, occurrences(run.out, ", v1+v2)")) << run.out;
        EXPECT_EQ((std::vector<std::string>{"00.mp3", "01.mp3", "02.mp3", "03.mp3",
                                            "hidden.vantrel.log"}),
                  filesIn(host_.file("hidden")));
    }
}

// An answer that is not whole is no answer, and the note says what broke it.
TEST_F(RipLogTest, ABrokenAnswerIsANoteThatSaysWhatHappened) {
    const struct {
        const char* path;
        const char* said;
    } cases[] = {
        {"/short/90/40", "the server's answer was cut short: 40 of the 90 bytes it announced"},
        {"/reset", "the connection was broken off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const HostRun run = rip({"--accuraterip-url", server_ + c.path});
        EXPECT_EQ(0u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(
            run.out, std::string("note: the AccurateRip database was not asked: ") + c.said))
            << run.out;
        EXPECT_EQ(0u, occurrences(run.out, "AccurateRip: ")) << run.out;
    }
}

TEST_F(RipLogTest, ADatabaseNotReachedIsANoteAndTheRipGoesOn) {
    const HostRun run = rip({"--accuraterip-url", fromEnvironment("VANTREL_HTTP_CLOSED_URL")});
    EXPECT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.out, "note: the AccurateRip database was not asked: no connection"))
        << run.out;
    EXPECT_EQ(0u, occurrences(run.out, "AccurateRip: ")) << run.out;
    EXPECT_TRUE(contains(ripLog(), "the AccurateRip database was not asked: no connection"));
}

// What made each file and how it was proved, the same whether the tracks
// were ripped here or in workers: track 2 differs from the extraction log
// and is kept out, the database vouches for the others.
TEST_F(RipLogTest, TheRipsLogSaysWhatWasMadeAndHowItWasProved) {
    Bytes flipped = tracks_[1].pcm;
    flipped[400] ^= 0x01;
    const uint32_t flippedTwo = oracle::bitwiseCrc32(flipped);
    writeFileBytes(host_.file("disc.log"),
                   textBytes(trackModeLog({tracks_[0].crc, flippedTwo, tracks_[2].crc})));
    const std::string base = serveDatabase("proved", allAccurate());
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const HostRun run = rip({"-j", jobs, "--accuraterip-url", base});
        EXPECT_EQ(1u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.out, "Log: out\\disc.vantrel.log")) << run.out;
        const std::string log = ripLog();
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ("\xEF\xBB\xBF", log.substr(0, 3)) << "UTF-8 with its byte-order mark";
        const std::string said[] = {
            "Vantrel rip log of disc.cue\r\n",
            "  Vantrel.dll " VANTREL_VERSION "  ",
            "  BLADEENC.DLL ",
            "  LAME ",
            "(format 16)",
            "  StereoMode = ",
            "disc.bin (" + std::string(kImageSize) + ")",
            field("Extraction log", "disc.log (track mode)"),
            "  AccurateRip ID 003-00000073-00000182-06000003",
            "  FreeDB ID 06000003",
            "  MusicBrainz disc ID ",
            "/3/7/0/dBAR-003-00000073-00000182-06000003.bin",
            "Track 1\r\n" + field("File", "out\\01.mp3") + "\r\n" +
                field("Start", "sample 0 (0:00.00) of disc.bin"),
            field("Length", "0:00.26 (11760 frames)"),
            field("Copy CRC", hex(tracks_[0].crc, true)),
            field("AccurateRip v1", hex(tracks_[0].sums.v1, false)),
            field("AccurateRip v2", hex(tracks_[0].sums.v2, false)),
            field("Extraction log", "agrees (1 value)"),
            field("AccurateRip", "accurately ripped (confidence 12, v2)"),
            // The tracks as the double writes them: the PCM, then the tag.
            field("MP3", "47168 bytes, "),
            "Track 2\r\n",
            field("Start", "sample 11760 (0:00.26) of disc.bin"),
            field("Extraction log", "differs: Copy CRC: the log has " + hex(flippedTwo, true) +
                                        ", the rip gives " + hex(tracks_[1].crc, true)),
            field("AccurateRip", "accurately ripped (confidence 3, v1)"),
            field("MP3", "not written"),
            field("AccurateRip v2", hex(tracks_[2].sums.v2, false)),
            "2 of 3 tracks written\r\n",
        };
        for (const std::string& part : said)
            EXPECT_TRUE(contains(log, part)) << "no '" << part << "'\n" << log;
        EXPECT_EQ((std::vector<std::string>{"01.mp3", "03.mp3", "disc.vantrel.log"}),
                  filesIn(host_.file("out")));
    }
}

TEST_F(RipLogTest, AnExistingLogIsReplacedOnlyWithOverwrite) {
    ASSERT_EQ(0u, rip({}).exitCode);
    writeFileBytes(host_.file(kLog), textBytes("the user's own notes\r\n"));
    const HostRun refused = host_.run({"rip", "disc.cue", "--output-dir", "out"});
    EXPECT_EQ(2u, refused.exitCode) << describeRun(refused);
    EXPECT_TRUE(contains(refused.err, "disc.vantrel.log already exists and was left as it is"))
        << describeRun(refused);
    EXPECT_FALSE(contains(refused.out, "Ripping")) << "refused before anything is ripped";
    EXPECT_EQ("the user's own notes\r\n", ripLog());

    const HostRun replaced = rip({});
    EXPECT_EQ(0u, replaced.exitCode) << describeRun(replaced);
    EXPECT_TRUE(contains(ripLog(), "Vantrel rip log of disc.cue"));
    EXPECT_EQ((std::vector<std::string>{"01.mp3", "02.mp3", "03.mp3", "disc.vantrel.log"}),
              filesIn(host_.file("out")))
        << "no temporary left";
}

// An image rip's log vouches for the whole range alone: checked once every
// track was read, its word in the rip's log.
TEST_F(RipLogTest, TheWholeRangeOfAnImageRipsLog) {
    Bytes flipped = tracks_[2].pcm;
    flipped[40] ^= 0x10;
    const uint32_t whole = oracle::bitwiseCrc32(tracks_[0].pcm + tracks_[1].pcm + tracks_[2].pcm);
    const uint32_t flippedWhole = oracle::bitwiseCrc32(tracks_[0].pcm + tracks_[1].pcm + flipped);
    struct Case {
        const char* name;
        uint32_t logged;
        std::vector<std::string> args;
        unsigned long exitCode;
        std::vector<std::string> said;
        std::string inLog;
    } cases[] = {
        {"agrees",
         whole,
         {"-j", "3"},
         0,
         {"Whole range", "  log: agrees (1 value)"},
         "Whole range\r\n" + field("Extraction log", "agrees (1 value)")},
        {"differs",
         flippedWhole,
         {},
         1,
         {"the log has " + hex(flippedWhole, true),
          "disc.cue: the image's whole range differs from the log"},
         field("Extraction log",
               "differs: the image's Copy CRC: the log has " + hex(flippedWhole, true))},
        {"one-track",
         flippedWhole,
         {"--track", "2"},
         0,
         {"note: the whole range's CRC in disc.log is not checked"},
         "not checked: not every track of the disc was read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(host_.file("disc.log"), textBytes(imageModeLog(c.logged)));
        const HostRun run = rip(c.args);
        EXPECT_EQ(c.exitCode, run.exitCode) << describeRun(run);
        for (const std::string& said : c.said)
            EXPECT_TRUE(contains(run.out + run.err, said)) << "no '" << said << "'\n"
                                                           << describeRun(run);
        EXPECT_TRUE(contains(ripLog(), c.inLog)) << ripLog();
    }
}

// A file of two rips: the one of this disc (the second) is held against
// each track, and the rip's log says which it was.
TEST_F(RipLogTest, OfALogFileOfTwoRipsTheOneOfTheDisc) {
    writeFileBytes(
        host_.file("disc.log"),
        textBytes(kTrackModeLog + trackModeLog({tracks_[0].crc, tracks_[1].crc, tracks_[2].crc})));
    const HostRun run = rip({"-j", "2"});
    EXPECT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.out, "note: the log's 2nd rip, 14. March 2021, is the one of this "
                                  "disc (the file holds 2)"))
        << run.out;
    EXPECT_EQ(3u, occurrences(run.out, "  log: agrees (1 value)")) << run.out;
    EXPECT_TRUE(
        contains(ripLog(), field("Extraction log", "disc.log (track mode, the 2nd of 2 rips)")))
        << ripLog();

    // Neither of two others': a note, and nothing held against the tracks.
    writeFileBytes(host_.file("disc.log"), textBytes(kTrackModeLog + kImageModeLog));
    const HostRun none = rip({});
    EXPECT_EQ(0u, none.exitCode) << describeRun(none);
    EXPECT_TRUE(contains(none.out, "note: the log disc.log is not read: none of its 2 rips is of "
                                   "this disc (3 audio tracks): the 1st: its track 1 is 9000 "
                                   "sectors long, the disc's 20"))
        << none.out;
    EXPECT_FALSE(contains(none.out, "checked against")) << none.out;
    EXPECT_EQ(0u, occurrences(none.out, "  log: ")) << none.out;
}

// A log a disc, beside its tracks, named for its sheet; the extraction log
// found beside the sheet is never the rip's own.
TEST_F(RipLogTest, EachDiscsLogBesideItsTracks) {
    const Bytes image = readFileBytes(host_.file("disc.bin"));
    const Bytes sheet = readFileBytes(host_.file("disc.cue"));
    for (const std::string album : {"One", "Two"}) {
        CreateDirectoryA(host_.file(album).c_str(), nullptr);
        writeFileBytes(host_.file(album + "\\disc.bin"), image);
        writeFileBytes(host_.file(album + "\\disc.cue"),
                       textBytes("TITLE \"" + album + "\"\r\n") + sheet);
    }
    const HostRun run = host_.run({"rip", "One\\disc.cue", "Two\\disc.cue", "--output-dir", "out",
                                   "--name", "%album%/%track%", "-j", "4"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    for (const std::string album : {"One", "Two"}) {
        EXPECT_EQ((std::vector<std::string>{"01.mp3", "02.mp3", "03.mp3", "disc.vantrel.log"}),
                  filesIn(host_.file("out\\" + album)));
        EXPECT_TRUE(contains(ripLog("out\\" + album + "\\disc.vantrel.log"),
                             "Vantrel rip log of " + album + "\\disc.cue"));
    }

    // Ripped into the sheet's own folder, its log is the only .log there.
    ASSERT_EQ(0u, host_.run({"rip", "disc.cue"}).exitCode);
    const HostRun again = host_.run({"verify", "disc.cue"});
    EXPECT_EQ(0u, again.exitCode) << describeRun(again);
    EXPECT_FALSE(contains(again.out, "disc.vantrel.log")) << again.out;
}

} // namespace
