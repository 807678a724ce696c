// `verify` as a child process: a three-track image's checksums and IDs,
// held against the extraction log beside its sheet and against AccurateRip
// files served by with_http_server.py on 127.0.0.1 (two pressings, no match,
// none at all, cut short, another disc's, a server that never answers).
#include "cd_audio.h"
#include "host/served_disc_test.h"
#include "support/environment.h"
#include "support/hex_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kSector = kFramesPerSector;

// Each test runs `verify` on disc.cue with arguments of its own, then compares the exit code and
// the printed text with the sums in tracks_, which the oracle works out apart from the program.
class VerifyCommandTest : public ServedDiscTest {
  protected:
    HostRun verify(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {"verify", "disc.cue"};
        args.insert(args.end(), more.begin(), more.end());
        return host_.run(args);
    }
};

TEST_F(VerifyCommandTest, PrintsEachTracksChecksumsAndTheDiscsIds) {
    const HostRun run = verify();
    ASSERT_EQ(run.exitCode, 0u) << describeRun(run);
    // The parts are the track count (003), id1, id2 and the FreeDB ID, as in the name of the
    // database's file.
    EXPECT_TRUE(contains(run.out, "AccurateRip ID 003-00000073-00000182-06000003")) << run.out;
    EXPECT_TRUE(contains(run.out, "FreeDB ID 06000003")) << run.out;
    for (size_t t = 0; t < tracks_.size(); ++t) {
        const ProvedTrack& track = tracks_[t];
        const std::string line = "Track  " + std::to_string(t + 1);
        EXPECT_TRUE(contains(run.out, "Copy CRC " + hex(track.crc, true))) << line << run.out;
        EXPECT_TRUE(contains(run.out, "AccurateRip v1 " + hex(track.sums.v1, false) + ", v2 " +
                                          hex(track.sums.v2, false)))
            << line << run.out;
    }
    // The colon picks out a verdict: the ID and checksum lines have "AccurateRip ID" and
    // "AccurateRip v1" instead.
    EXPECT_FALSE(contains(run.out, "AccurateRip: ")) << "not asked without --accuraterip";
}

TEST_F(VerifyCommandTest, TheDatabasesWordOnEachTrack) {
    const ProvedTrack &one = tracks_[0], &two = tracks_[1], &three = tracks_[2];
    // Record 1 matches no track, so each verdict must come from record 2. Its v1 and v2 sums are
    // mixed to show that the version printed is that of the sum that matched.
    const Bytes matchesInSecond =
        accurateRipRecord({{5, 0x11111111}, {6, 0x22222222}, {7, 0x33333333}}) +
        accurateRipRecord({{12, one.sums.v2}, {3, two.sums.v1}, {9, three.sums.v2}});
    const Bytes secondNotAccurate =
        accurateRipRecord({{12, one.sums.v2}, {4, 0x0BADF00D}, {9, three.sums.v1}});
    // Only no-match expects exit code 1, since there a checksum contradicts the image; a disc not
    // in the database or a file refused leaves it at 0. The cut-short case takes 5 bytes off two
    // records of 40, leaving 75: record 1 is still whole, yet no track may be checked against it.
    struct Case {
        const char* name;
        Bytes file; // empty: none served
        unsigned long exitCode;
        std::vector<std::string> said; // in the output, each
        bool refused;
    } cases[] = {
        {"two-pressings",
         matchesInSecond,
         0,
         {"  AccurateRip: accurately ripped (confidence 12, v2)",
          "  AccurateRip: accurately ripped (confidence 3, v1)",
          "  AccurateRip: accurately ripped (confidence 9, v2)"},
         false},
        {"no-match",
         secondNotAccurate,
         1,
         {"  AccurateRip: not accurate: v1 " + hex(two.sums.v1, false) + ", v2 " +
              hex(two.sums.v2, false) + "; the database has 0badf00d (confidence 4)",
          "  AccurateRip: accurately ripped (confidence 9, v1)",
          "1 of 3 tracks differ from the log or are not accurate"},
         false},
        {"not-in-database", {}, 0, {"  AccurateRip: disc not in the database"}, false},
        {"cut-short",
         Bytes(matchesInSecond.begin(), matchesInSecond.end() - 5),
         0,
         {"warning: the AccurateRip file is cut short in record 2; no track is checked"},
         true},
        {"other-disc",
         accurateRipRecord({{12, one.sums.v2}, {3, two.sums.v1}, {9, three.sums.v2}},
                           kThreeTrackId2 + 1),
         0,
         {"warning: the AccurateRip file is of another disc: record 1 is of 3 tracks, "
          "00000073-00000183-06000003"},
         true},
    };
    for (const Case& c : cases) {
        // With no file, nothing is written under that name and the URL leads to a folder that was
        // not made.
        const std::string base =
            c.file.empty() ? server_ + "/files/" + c.name : serveDatabase(c.name, c.file);
        const HostRun run = verify({"--accuraterip-url", base + "/"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << describeRun(run);
        const std::string all = run.out + run.err;
        for (const std::string& said : c.said)
            EXPECT_TRUE(contains(all, said)) << c.name << ": no '" << said << "'\n" << all;
        // A verdict for every track, or none at all from a file refused.
        const size_t verdicts = occurrences(run.out, "  AccurateRip: ");
        // A disc not in the database still gets its line under each track, hence 3. The two
        // leading spaces and the colon keep warnings about "the AccurateRip file" out of the
        // count.
        EXPECT_EQ(verdicts, c.refused ? 0u : 3u) << c.name << "\n" << run.out;
    }
}

// The image as a rip with its read offset set wrong (or of another
// pressing) gives it: the database's checksums are those of the disc read N
// frames later, in pressing 2, with their v2 in a record of their own.
TEST_F(VerifyCommandTest, AShiftedRipIsAccurateWithItsOffset) {
    // Both signs, the smallest step, and 2939 each way, which is one frame short of five sectors
    // (5 * 588 - 1).
    for (const int offset : {1, -1, 6, -30, 2939, -2939}) {
        const std::string shift = (offset > 0 ? "+" : "") + std::to_string(offset);
        SCOPED_TRACE(shift);
        const std::vector<oracle::AccurateRipSums> at = shiftedSums(tracks_, offset);
        // Record 1 is a decoy. Record 2 holds the v1 sums with confidences 7, 8 and 9, and the
        // line for the disc is expected to give the lowest, 7. Record 3 holds the v2 sums alone,
        // and the result must still be named pressing 2.
        const Bytes file = accurateRipRecord({{5, 0x11111111}, {6, 0x22222222}, {7, 0x33333333}}) +
                           accurateRipRecord({{7, at[0].v1}, {8, at[1].v1}, {9, at[2].v1}}) +
                           accurateRipRecord({{2, at[0].v2}, {2, at[1].v2}, {2, at[2].v2}});
        const HostRun run =
            verify({"--accuraterip-url", serveDatabase("shifted" + std::to_string(offset), file)});
        EXPECT_EQ(run.exitCode, 0u) << describeRun(run);
        EXPECT_TRUE(contains(run.out, "AccurateRip on the disc: accurately ripped with offset " +
                                          shift + ": 3 of 3 tracks (pressing 2, confidence 7)"))
            << run.out;
        EXPECT_EQ(3u, occurrences(run.out, "  AccurateRip: accurately ripped with offset " + shift +
                                               " (pressing 2, confidence "))
            << run.out;
        // The v1 match is in record 2 and the v2 match in record 3, so the line of each track has
        // to join what two records say.
        EXPECT_EQ(3u, occurrences(run.out, ", v1+v2)")) << run.out;
    }
}

TEST_F(VerifyCommandTest, TracksThatMatchAtDifferentOffsetsOrNowhere) {
    // The disc read one whole sector later, and 12 frames earlier.
    const std::vector<oracle::AccurateRipSums> later = shiftedSums(tracks_, 588),
                                               earlier = shiftedSums(tracks_, -12);
    // In two-offsets, tracks 1 and 2 match record 1 at +588 and track 3 matches record 2 at -12;
    // each track is accurate somewhere, so the exit code is 0. Without record 2, track 3 matches
    // nowhere and the code is 1. In all-zero, a stored checksum of 0 must not pass as a match. In
    // more-tracks, three sums would match at +588, but a count of 4 is not this disc's 3, so the
    // file is refused.
    struct Case {
        const char* name;
        Bytes file;
        unsigned long exitCode;
        std::vector<std::string> said;
    } cases[] = {
        {"two-offsets",
         accurateRipRecord({{4, later[0].v1}, {4, later[1].v1}, {4, 0x0BADF00D}}) +
             accurateRipRecord({{3, 0x0BADF00D}, {3, 0x0BADF00D}, {3, earlier[2].v1}}),
         0,
         {"AccurateRip on the disc: accurately ripped with offset +588: 2 of 3 tracks (pressing "
          "1, confidence 4)",
          "AccurateRip on the disc: accurately ripped with offset -12: 1 of 3 tracks (pressing 2, "
          "confidence 3)",
          "  AccurateRip: accurately ripped with offset -12 (pressing 2, confidence 3, v1)"}},
        {"offset-and-nowhere",
         accurateRipRecord({{4, later[0].v1}, {4, later[1].v1}, {4, 0x0BADF00D}}),
         1,
         {"with offset +588: 2 of 3 tracks",
          "  AccurateRip: not accurate: v1 " + hex(tracks_[2].sums.v1, false),
          "1 of 3 tracks differ from the log or are not accurate"}},
        {"all-zero",
         accurateRipRecord({{4, 0}, {4, 0}, {4, 0}}),
         1,
         {"3 of 3 tracks differ from the log or are not accurate"}},
        {"no-tracks",
         accurateRipRecord({}),
         0,
         {"warning: the AccurateRip file is of another disc"}},
        {"more-tracks",
         accurateRipRecord({{4, later[0].v1}, {4, later[1].v1}, {4, later[2].v1}, {4, 1}}),
         0,
         {"warning: the AccurateRip file is of another disc"}},
    };
    for (const Case& c : cases) {
        const HostRun run = verify({"--accuraterip-url", serveDatabase(c.name, c.file)});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << describeRun(run);
        for (const std::string& said : c.said)
            EXPECT_TRUE(contains(run.out + run.err, said)) << c.name << ": no '" << said << "'\n"
                                                           << run.out + run.err;
    }
}

// A database that can't be asked must cost neither the checksums nor the exit code: each case
// expects 0, a note with the reason, and output that reaches the last track.
TEST_F(VerifyCommandTest, AServerNotReachedIsANoteAndTheVerifyGoesOn) {
    // The address comes from the environment. Its case expects the connection itself to fail, not
    // an HTTP answer.
    const std::string closed = fromEnvironment("VANTREL_HTTP_CLOSED_URL");
    struct Case {
        std::string base;
        std::string note;
    } cases[] = {
        {server_ + "/silent", "no answer from the server within 10 s"},
        {closed, "no connection to the server"},
        {server_ + "/status/503", "the server answered HTTP 503"},
    };
    for (const Case& c : cases) {
        const ULONGLONG start = GetTickCount64();
        const HostRun run = verify({"--accuraterip-url", c.base});
        const ULONGLONG took = GetTickCount64() - start;
        EXPECT_EQ(run.exitCode, 0u) << c.base << describeRun(run);
        EXPECT_TRUE(contains(run.out, "note: the AccurateRip database was not asked: " + c.note))
            << c.base << run.out;
        // The closing bracket shows that the full address stands in the note, down to the end of
        // the file name.
        EXPECT_TRUE(contains(run.out, "/3/7/0/dBAR-003-00000073-00000182-06000003.bin)"))
            << "names what it asked for";
        EXPECT_TRUE(contains(run.out, "Track  3")) << c.base << run.out;
        // One wait of 10 s fits under 20 s and two do not, so a silent server may be waited for
        // just once.
        EXPECT_LT(took, 20000u) << c.base;
    }
}

TEST_F(VerifyCommandTest, TheLogBesideTheSheetIsHeldAgainstTheImage) {
    const uint32_t one = tracks_[0].crc, two = tracks_[1].crc, three = tracks_[2].crc;
    // Track 2's CRC as the log would give it for the image with one sample
    // flipped.
    Bytes flipped = tracks_[1].pcm;
    // Byte 400 is the low byte of the left sample in frame 100 (400 / 4). The image on disk stays
    // as it was, so it is the log that disagrees.
    flipped[400] ^= 0x01;
    const uint32_t flippedTwo = oracle::bitwiseCrc32(flipped);
    const uint32_t wholeCrc =
        oracle::bitwiseCrc32(tracks_[0].pcm + tracks_[1].pcm + tracks_[2].pcm);
    const uint32_t flippedWholeCrc =
        oracle::bitwiseCrc32(tracks_[0].pcm + flipped + tracks_[2].pcm);
    // The second case also shows that a log is found under a name other than the sheet's. Text
    // that is no log is passed over with a note and exit code 0, while a CRC that differs gives 1,
    // whether it is one track's or the whole range's.
    struct Case {
        const char* logName;
        std::string log;
        unsigned long exitCode;
        std::vector<std::string> said;
    } cases[] = {
        {"disc.log", trackModeLog({one, two, three}), 0, {"  log: agrees (1 value)"}},
        {"Other name.log",
         trackModeLog({one, flippedTwo, three}),
         1,
         {"against Other name.log", "the log has " + hex(flippedTwo, true), hex(two, true),
          "1 of 3 tracks differ from the log or are not accurate"}},
        {"disc.log", "not a log of any ripper\r\n", 0, {"note: the log ", "verifying without it"}},
        {"disc.log", imageModeLog(wholeCrc), 0, {"Whole range", "  log: agrees (1 value)"}},
        {"disc.log",
         imageModeLog(flippedWholeCrc),
         1,
         {"the log has " + hex(flippedWholeCrc, true),
          "disc.cue: the image's whole range differs from the log"}},
    };
    for (const Case& c : cases) {
        writeFileBytes(host_.file(c.logName), textBytes(c.log));
        const HostRun run = verify();
        // Deleted before the next round, which would otherwise find this log beside its own when
        // the names differ.
        DeleteFileA(host_.file(c.logName).c_str());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.logName << describeRun(run);
        for (const std::string& said : c.said)
            EXPECT_TRUE(contains(run.out + run.err, said)) << c.logName << ": no '" << said << "'\n"
                                                           << describeRun(run);
    }
}

// The order of the reports must follow the order of the sheets, whichever is done first, and a
// failure in one must not be laid to the other.
TEST_F(VerifyCommandTest, SeveralSheetsComeOutInOrder) {
    CreateDirectoryA(host_.file("second").c_str(), nullptr);
    Bytes image;
    for (const ProvedTrack& track : tracks_)
        image = image + track.pcm;
    // Byte 100 lies in track 1, and the log written below has the CRCs of the unchanged tracks. So
    // the second sheet fails on exactly one track, while disc.cue, with no log beside it, passes.
    image[100] ^= 0x40;
    writeFileBytes(host_.file("second\\disc.bin"), image);
    writeFileBytes(host_.file("second\\disc.cue"), readFileBytes(host_.file("disc.cue")));
    writeFileBytes(host_.file("second\\disc.log"),
                   textBytes(trackModeLog({tracks_[0].crc, tracks_[1].crc, tracks_[2].crc})));
    // Named one by one, at once; or found beneath the folder, one by one.
    struct Case {
        std::vector<std::string> args;
        std::string first, second;
    } cases[] = {
        {{"verify", "disc.cue", "second\\disc.cue", "-j", "2"}, "disc.cue", "second\\disc.cue"},
        {{"verify", ".", "--recurse", "-j", "1"}, ".\\disc.cue", ".\\second\\disc.cue"},
    };
    for (const Case& c : cases) {
        const HostRun run = host_.run(c.args);
        EXPECT_EQ(run.exitCode, 1u) << c.args[1] << describeRun(run);
        const size_t first = run.out.find("Verifying 3 tracks of " + c.first);
        const size_t second = run.out.find("Verifying 3 tracks of " + c.second);
        // Both reports must be found before their order means anything: npos is the largest
        // size_t, so a missing second report would still satisfy first < second.
        EXPECT_NE(first, std::string::npos) << c.first << "\n" << run.out;
        EXPECT_NE(second, std::string::npos) << c.second << "\n" << run.out;
        EXPECT_LT(first, second) << run.out;
        EXPECT_TRUE(contains(run.err, "vantrel-host: " + c.second + ": 1 of 3 tracks differ"))
            << describeRun(run);
        // The program's name in front anchors the match: "disc.cue: " alone would also be found
        // within "second\disc.cue: ".
        EXPECT_FALSE(contains(run.err, "vantrel-host: " + c.first + ": ")) << describeRun(run);
    }
}

} // namespace
