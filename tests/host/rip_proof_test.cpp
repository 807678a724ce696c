// A rip proved as it is encoded, through the echoing encoder double: each
// track's checksums printed under it, and the extraction log beside the
// sheet held against them before a track's file takes its name.
#include "cd_audio.h"
#include "host/three_track_disc.h"
#include "support/hex_text.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Runs the host on a disc of three tracks and holds its output, exit code and files against the
// PCM and checksums the test knows beforehand. SetUp writes the disc and keeps each track's PCM,
// CRC and AccurateRip sums in tracks_, from which the expected lines are built. One test rips with
// no log beside the sheet; the other writes a disc.log before each run and varies what it claims.
// The helper rip() sends its files to the folder "out", so the log cases, which need a folder
// each, build their own arguments.
class RipProofTest : public ::testing::Test {
  protected:
    void SetUp() override { tracks_ = writeThreeTrackDisc(host_); }

    HostRun rip(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {"rip", "disc.cue", "--output-dir", "out"};
        args.insert(args.end(), more.begin(), more.end());
        return host_.run(args);
    }

    // The text stops inside the bracket, so the second checksum, the one without null samples, is
    // not compared here.
    std::string checksumsLine(const ProvedTrack& track) const {
        return "Copy CRC " + hex(track.crc, true) + " (without null samples ";
    }
    std::string accurateRipText(const ProvedTrack& track) const {
        return "AccurateRip v1 " + hex(track.sums.v1, false) + ", v2 " + hex(track.sums.v2, false);
    }

    HostInstall host_;
    std::vector<ProvedTrack> tracks_;
};

// With one worker and with several: the same checksums under each track, the
// same files as without them.
TEST_F(RipProofTest, EachTracksChecksumsUnderItsSummary) {
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        // Both rounds rip into "out", so with --force the second finds the first one's files there
        // and still has to succeed.
        const HostRun run = rip({"-j", jobs, "--force"});
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        for (size_t t = 0; t < tracks_.size(); ++t) {
            EXPECT_TRUE(contains(run.out, checksumsLine(tracks_[t]))) << t << run.out;
            EXPECT_TRUE(contains(run.out, accurateRipText(tracks_[t]))) << t << run.out;
            // The encoder double gives back the PCM it is fed, so a file is the track's samples
            // with the tag behind them; a sample lost or moved between workers would show here.
            EXPECT_EQ(tracks_[t].pcm + tag("", "", "", kNoGenre),
                      readFileBytes(host_.file("out\\0" + std::to_string(t + 1) + ".mp3")));
        }
        EXPECT_FALSE(contains(run.out, "log:")) << "no log beside the sheet";
    }
}

TEST_F(RipProofTest, TheLogBesideTheSheetDecidesWhatIsPutInPlace) {
    const uint32_t one = tracks_[0].crc, two = tracks_[1].crc, three = tracks_[2].crc;
    Bytes flipped = tracks_[1].pcm; // one sample of track 2 as the ripper read it
    // Offset 400 is a multiple of 4, so this changes the lowest bit of one left sample. Only the
    // copy changes: the disc still gives the checksum in two, while the log claims flippedTwo.
    flipped[400] ^= 0x01;
    const uint32_t flippedTwo = oracle::bitwiseCrc32(flipped);
    struct Case {
        const char* name;
        std::string log;
        std::vector<std::string> args;
        unsigned long exitCode;
        std::vector<std::string> written;
        std::vector<std::string> said;
    } cases[] = {
        {"agrees",
         trackModeLog({one, two, three}),
         {},
         0,
         {"01.mp3", "02.mp3", "03.mp3"},
         {"is checked against ", "  log: agrees (1 value)"}},
        {"track-2-flipped",
         trackModeLog({one, flippedTwo, three}),
         {},
         1,
         {"01.mp3", "03.mp3"},
         {"02.mp3 was not written: its audio differs from the extraction log",
          "the log has " + hex(flippedTwo, true), hex(two, true)}},
        {"track-2-flipped-no-verify",
         trackModeLog({one, flippedTwo, three}),
         {"--no-verify"},
         0,
         {"01.mp3", "02.mp3", "03.mp3"},
         {"  log: differs: ", "the log has " + hex(flippedTwo, true)}},
        {"track-2-flipped-in-workers",
         trackModeLog({one, flippedTwo, three}),
         {"-j", "3"},
         1,
         {"01.mp3", "03.mp3"},
         {"02.mp3 was not written: its audio differs from the extraction log"}},
        {"not-accurate",
         trackModeLog({one, two, three}, "     Cannot be verified as accurate (confidence 3)  [" +
                                             hex(tracks_[2].sums.v2, true) +
                                             "], AccurateRip returned [55667788]  (AR v2)\r\n"),
         {},
         0,
         {"01.mp3", "02.mp3", "03.mp3"},
         {"warning: track 3: the extraction log says it was not accurately ripped",
          "  log: agrees (2 values)"}},
        {"unknown-log",
         "not a log of any ripper\r\n",
         {},
         0,
         {"01.mp3", "02.mp3", "03.mp3"},
         {"note: the log ", "ripping without it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = std::string("out-") + c.name;
        writeFileBytes(host_.file("disc.log"), textBytes(c.log));
        std::vector<std::string> args = {"rip", "disc.cue", "--output-dir", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = host_.run(args);
        EXPECT_EQ(c.exitCode, run.exitCode) << describeRun(run);
        std::vector<std::string> written = c.written;
        // The rip's own log is expected in the folder even where track 2 was refused and the exit
        // code is 1. It goes last because its name sorts after "03.mp3".
        written.push_back("disc.vantrel.log");
        EXPECT_EQ(written, filesIn(host_.file(out))) << "no temporary left behind";
        for (const std::string& said : c.said)
            EXPECT_TRUE(contains(run.out + run.err, said)) << "no '" << said << "'\n"
                                                           << describeRun(run);
    }
}

} // namespace
