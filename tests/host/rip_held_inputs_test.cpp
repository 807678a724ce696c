// What a rip is checked against is read once and held, whatever moves under
// it while the tracks are ripped, here and in workers alike: the extraction
// log moved away or replaced, the image written over in place. The host
// runs as a child process through the echoing encoder double, slowed so
// that the files can be changed in the middle of the run.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "host/paced_encoder.h"
#include "host/three_track_disc.h"
#include "support/checksum_oracle.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kTracks = 4;
constexpr size_t kTrackSectors = 10 * 75;

std::string trackName(size_t i) {
    return "0" + std::to_string(i + 1) + " - T" + std::to_string(i + 1) + ".mp3";
}

struct Disc {
    Bytes image;
    std::vector<uint32_t> crcs;
    std::vector<Bytes> expected; // each track's file
};

// kTracks tracks over disc.bin, numbered from `seed` on.
Disc makeDisc(uint16_t seed) {
    Disc disc;
    for (size_t i = 0; i < kTracks; ++i) {
        const Bytes pcm = numberedPcm(kTrackSectors * kSector, static_cast<uint16_t>(seed + i));
        disc.image = disc.image + pcm;
        disc.crcs.push_back(oracle::bitwiseCrc32(pcm));
        disc.expected.push_back(pcm + tag("T" + std::to_string(i + 1), "Band", "Record", kNoGenre));
    }
    return disc;
}

void writeSheet(const HostInstall& host) {
    std::string sheet = "PERFORMER \"Band\"\nTITLE \"Record\"\nFILE \"disc.bin\" BINARY\n";
    for (size_t i = 0; i < kTracks; ++i)
        sheet += cueTrack(i + 1, "T" + std::to_string(i + 1), i * kTrackSectors);
    writeFileBytes(host.file("disc.cue"), textBytes(sheet));
}

bool anyNameStartsWith(const std::string& folder, const std::string& start) {
    for (const std::string& name : filesIn(folder))
        if (name.compare(0, start.size(), start) == 0)
            return true;
    return false;
}

bool anyTrackIn(const std::string& folder) {
    for (size_t i = 0; i < kTracks; ++i)
        if (GetFileAttributesA((folder + "\\" + trackName(i)).c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
    return false;
}

// The log says track 4 is not what the rip gives: moved away, or replaced
// by one that vouches for every track, once the rip is under way, it still
// keeps track 4 out (its worker starts only after the change), and the
// change is said at the end.
TEST(RipHeldInputs, TheLogReadAtTheStartDecidesWhateverBecomesOfIt) {
    HostInstall host;
    const Disc disc = makeDisc(40);
    writeFileBytes(host.file("disc.bin"), disc.image);
    writeSheet(host);
    std::vector<uint32_t> rejecting = disc.crcs;
    rejecting[3] ^= 0x00010000;
    CreateDirectoryA(host.file("away").c_str(), nullptr);
    const PacedEncoder pace("2");
    const struct {
        const char* name;
        const char* said;
    } changes[] = {{"moved", "was moved or removed while disc.cue was ripped"},
                   {"replaced", "was replaced by another file while disc.cue was ripped"}};
    for (const auto& change : changes)
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string(change.name) + " -j " + jobs);
            writeFileBytes(host.file("disc.log"), textBytes(trackModeLog(rejecting)));
            const std::string out = std::string("out-") + change.name + jobs;
            bool changed = false;
            RunOptions options;
            options.whileRunning = [&] {
                if (!anyNameStartsWith(host.file(out), ".vantrel-host-"))
                    return false;
                if (std::string(change.name) == "moved") {
                    changed = MoveFileExA(host.file("disc.log").c_str(),
                                          host.file("away\\disc.log").c_str(),
                                          MOVEFILE_REPLACE_EXISTING) != 0;
                } else {
                    writeFileBytes(host.file("away\\agreeing.log"),
                                   textBytes(trackModeLog(disc.crcs)));
                    changed =
                        MoveFileExA(host.file("away\\agreeing.log").c_str(),
                                    host.file("disc.log").c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
                }
                return true;
            };
            const HostRun run =
                host.run({"rip", "disc.cue", "--output-dir", out, "-j", jobs}, options);
            ASSERT_TRUE(changed) << describeRun(run);
            EXPECT_EQ(1u, run.exitCode) << describeRun(run);
            EXPECT_EQ((std::vector<std::string>{trackName(0), trackName(1), trackName(2),
                                                "disc.vantrel.log"}),
                      filesIn(host.file(out)));
            EXPECT_TRUE(contains(run.err, trackName(3) + " was not written: its audio differs "
                                                         "from the extraction log"))
                << describeRun(run);
            EXPECT_TRUE(contains(run.out, change.said)) << describeRun(run);
            const Bytes ripLog = readFileBytes(host.file(out + "\\disc.vantrel.log"));
            EXPECT_TRUE(contains(std::string(ripLog.begin(), ripLog.end()), change.said));
        }
}

// The image written over in place (the same file and size, other audio)
// once a track is done: whatever is written is of the image as the rip
// found it, the tracks read across or after the change fail, and none is
// of the new audio.
TEST(RipHeldInputs, AnImageWrittenOverInPlaceIsNeverMixed) {
    HostInstall host;
    const Disc before = makeDisc(40);
    const Disc after = makeDisc(90);
    writeSheet(host);
    const PacedEncoder pace("2");
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        writeFileBytes(host.file("disc.bin"), before.image);
        const std::string out = std::string("out") + jobs;
        bool rewritten = false;
        RunOptions options;
        options.whileRunning = [&] {
            if (!anyTrackIn(host.file(out)))
                return false;
            rewritten = rewriteFromLinux(host.file("disc.bin"), after.image);
            return true;
        };
        const HostRun run = host.run({"rip", "disc.cue", "--output-dir", out, "-j", jobs}, options);
        ASSERT_TRUE(rewritten) << describeRun(run);
        EXPECT_EQ(1u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.err, "changed ")) << describeRun(run);
        size_t written = 0;
        for (size_t i = 0; i < kTracks; ++i) {
            const std::string path = host.file(out + "\\" + trackName(i));
            if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
                continue;
            ++written;
            EXPECT_EQ(before.expected[i], readFileBytes(path)) << trackName(i) << " is mixed";
        }
        EXPECT_LT(written, kTracks) << describeRun(run);
    }
}

} // namespace
