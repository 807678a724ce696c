// Several files at once (-j N): each encoded by a worker process of its own,
// through the echoing encoder double, so that every byte of every file can be
// compared with what one file after another writes. Run as a child process
// from a scratch install, as a user runs it.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "host/worker_processes.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kTracks = 6;

// A sheet of kTracks tracks of different lengths over one BINARY file, each
// track's audio numbered from its own seed.
Bytes writeDisc(const HostInstall& host, std::vector<Bytes>& tracks) {
    Bytes image;
    std::string sheet = "PERFORMER \"Band\"\nTITLE \"Record\"\nFILE \"disc.bin\" BINARY\n";
    size_t sectorsSoFar = 0;
    for (size_t i = 0; i < kTracks; ++i) {
        const size_t sectors = 20 + 17 * ((i * 5) % kTracks);
        tracks.push_back(numberedPcm(sectors * kSector, static_cast<uint16_t>(100 + i)));
        image = image + tracks.back();
        sheet += cueTrack(i + 1, "Song " + std::to_string(i + 1), sectorsSoFar);
        sectorsSoFar += sectors;
    }
    writeFileBytes(host.file("disc.bin"), image);
    writeFileBytes(host.file("disc.cue"), textBytes(sheet));
    return image;
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string trackName(size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "%02zu - Song %zu.mp3", i + 1, i + 1);
    return name;
}

// The files the summary lines name, in order, without their folder.
std::vector<std::string> summaryNames(const std::string& out) {
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.substr(start, end - start);
        const size_t colon = line.find(".mp3: ");
        if (colon != std::string::npos) {
            const std::string path = line.substr(0, colon + 4);
            names.push_back(path.substr(path.find_last_of('\\') + 1));
        }
    }
    return names;
}

TEST(ParallelRip, EveryTrackAsOneAfterAnotherWritesIt) {
    HostInstall host;
    std::vector<Bytes> tracks;
    writeDisc(host, tracks);
    const HostRun alone = host.run({"rip", "disc.cue", "--output-dir", "one", "-j", "1"});
    ASSERT_EQ(0u, alone.exitCode) << describeRun(alone);
    for (const char* jobs : {"2", "4", "16"}) {
        const std::string folder = std::string("j") + jobs;
        const HostRun run = host.run({"rip", "disc.cue", "--output-dir", folder, "-j", jobs});
        ASSERT_EQ(0u, run.exitCode) << "-j " << jobs << ": " << describeRun(run);
        ASSERT_EQ(filesIn(host.file("one")), filesIn(host.file(folder))) << "-j " << jobs;
        for (size_t i = 0; i < kTracks; ++i) {
            const Bytes expected =
                tracks[i] + tag("Song " + std::to_string(i + 1), "Band", "Record", kNoGenre);
            EXPECT_EQ(expected, readFileBytes(host.file(folder + "\\" + trackName(i))))
                << trackName(i) << " at -j " << jobs;
            EXPECT_EQ(readFileBytes(host.file("one\\" + trackName(i))),
                      readFileBytes(host.file(folder + "\\" + trackName(i))))
                << trackName(i) << " at -j " << jobs;
        }
        EXPECT_EQ(summaryNames(alone.out), summaryNames(run.out)) << "-j " << jobs << " order";
        // The sheet's header is said once, by the parent.
        EXPECT_EQ(alone.out.find("Ripping"), run.out.find("Ripping"));
        EXPECT_EQ(std::string::npos, run.out.find("Ripping", run.out.find("Ripping") + 1))
            << run.out;
    }
}

// A track whose output cannot be written fails alone; the others are written
// and the exit code counts it.
TEST(ParallelRip, OneFailedTrackLeavesTheOthers) {
    HostInstall host;
    std::vector<Bytes> tracks;
    writeDisc(host, tracks);
    ASSERT_TRUE(CreateDirectoryA(host.file("out").c_str(), nullptr));
    // A folder in the third track's place.
    ASSERT_TRUE(CreateDirectoryA(host.file("out\\" + trackName(2)).c_str(), nullptr));
    const HostRun run = host.run({"rip", "disc.cue", "--output-dir", "out", "-j", "4"});
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, trackName(2))) << run.err;
    EXPECT_TRUE(contains(run.err, "1 of 6 tracks failed")) << run.err;
    for (size_t i = 0; i < kTracks; ++i) {
        if (i == 2)
            continue;
        EXPECT_EQ(tracks[i] + tag("Song " + std::to_string(i + 1), "Band", "Record", kNoGenre),
                  readFileBytes(host.file("out\\" + trackName(i))))
            << trackName(i);
    }
    // Nothing but the tracks, the folder in the way and the rip's log: no
    // temporaries left.
    std::vector<std::string> expected;
    for (size_t i = 0; i < kTracks; ++i)
        expected.push_back(trackName(i));
    expected.push_back("disc.vantrel.log");
    EXPECT_EQ(expected, filesIn(host.file("out")));
}

TEST(ParallelRip, JobsOutOfRangeAreRefused) {
    HostInstall host;
    std::vector<Bytes> tracks;
    writeDisc(host, tracks);
    for (const char* jobs : {"0", "65", "x", "-1", ""}) {
        const HostRun run = host.run({"rip", "disc.cue", "-j", jobs});
        EXPECT_EQ(2u, run.exitCode) << "-j '" << jobs << "': " << describeRun(run);
        EXPECT_TRUE(contains(run.err, "-j takes")) << run.err;
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(host.file("01 - Song 1.mp3").c_str()));
}

// The sheet edited after the parent read it, before most workers start (the
// parent held still meanwhile): each track is ripped from the sheet the run
// began with or refused, never taken from the edited one.
TEST(ParallelRip, ASheetEditedMeanwhileIsNotMixedIn) {
    HostInstall host;
    std::vector<Bytes> tracks;
    writeDisc(host, tracks);
    std::string edited = textOf(readFileBytes(host.file("disc.cue")));
    for (size_t at; (at = edited.find("\"Song ")) != std::string::npos;)
        edited.replace(at, 6, "\"Other ");
    RunOptions options;
    DWORD parentId = 0;
    options.beforeStart = [&parentId](unsigned long processId) { parentId = processId; };
    options.whileRunning = [&] {
        // "Ripping ..." comes once the sheet is read, before the first worker.
        if (!contains(textOf(readFileBytes(host.file("_stdout.txt"))), "Ripping"))
            return false;
        const HeldProcess held(parentId);
        writeFileBytes(host.file("disc.cue"), textBytes(edited));
        return true;
    };
    const HostRun run = host.run({"rip", "disc.cue", "--output-dir", "out", "-j", "2"}, options);
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    size_t refused = 0;
    std::vector<std::string> written;
    for (size_t i = 0; i < kTracks; ++i) {
        const std::string track = "track " + std::to_string(i + 1) + " was not ripped: disc.cue";
        if (contains(run.err, track)) {
            ++refused;
            continue;
        }
        written.push_back(trackName(i));
        EXPECT_EQ(tracks[i] + tag("Song " + std::to_string(i + 1), "Band", "Record", kNoGenre),
                  readFileBytes(host.file("out\\" + trackName(i))))
            << trackName(i);
    }
    // Two workers at the most started before the edit.
    EXPECT_LE(kTracks - 2, refused) << run.err;
    EXPECT_EQ(written, filesIn(host.file("out"))) << "nothing from the edited sheet";
    EXPECT_TRUE(contains(run.err, std::to_string(refused) + " of 6 tracks failed")) << run.err;
}

TEST(ParallelEncode, SeveralInputsIntoAFolder) {
    HostInstall host;
    std::vector<Bytes> pcm;
    for (int i = 0; i < 5; ++i) {
        pcm.push_back(
            numberedPcm(kSector * static_cast<size_t>(10 + 7 * i), static_cast<uint16_t>(i + 1)));
        writeFileBytes(host.file("in" + std::to_string(i) + ".wav"), cdWav(pcm.back()));
    }
    const std::vector<std::string> inputs = {"in0.wav", "in1.wav", "in2.wav", "in3.wav", "in4.wav"};
    for (const char* jobs : {"1", "3"}) {
        std::vector<std::string> args = {"encode"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        const std::string folder = std::string("mp3-") + jobs;
        for (const char* extra : {"--output-dir", folder.c_str(), "--artist", "Singer", "-j", jobs})
            args.push_back(extra);
        const HostRun run = host.run(args);
        ASSERT_EQ(0u, run.exitCode) << "-j " << jobs << ": " << describeRun(run);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(pcm[i] + tag("", "Singer", "", kNoGenre),
                      readFileBytes(host.file(folder + "\\in" + std::to_string(i) + ".mp3")))
                << i << " at -j " << jobs;
        EXPECT_EQ((std::vector<std::string>{"in0.mp3", "in1.mp3", "in2.mp3", "in3.mp3", "in4.mp3"}),
                  summaryNames(run.out))
            << "-j " << jobs;
    }
}

// Whatever an output is, it may be no input of the same command, and no two
// inputs may give one output; nothing is written then.
TEST(ParallelEncode, OutputsThatClashAreRefused) {
    HostInstall host;
    ASSERT_TRUE(CreateDirectoryA(host.file("a").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(host.file("b").c_str(), nullptr));
    writeFileBytes(host.file("a\\song.wav"), cdWav(numberedPcm(kSector * 4)));
    writeFileBytes(host.file("b\\song.wav"), cdWav(numberedPcm(kSector * 4, 7)));
    // An input named .mp3 that another input's output would be.
    writeFileBytes(host.file("a\\x.mp3"), cdWav(numberedPcm(kSector * 4, 9)));
    writeFileBytes(host.file("a\\x.wav"), cdWav(numberedPcm(kSector * 4, 11)));
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"encode", "a\\song.wav", "b\\song.wav", "--output-dir", "out"}, "would both be"},
        {{"encode", "a\\song.wav", "B\\SONG.WAV", "--output-dir", "out", "-j", "1"},
         "would both be"},
        {{"encode", "a\\x.wav", "a\\x.mp3", "--output-dir", "a"}, "is the input"},
    };
    for (const auto& c : cases) {
        const HostRun run = host.run(c.args);
        EXPECT_EQ(2u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.err, c.said)) << run.err;
    }
    EXPECT_EQ((std::vector<std::string>{"song.wav", "x.mp3", "x.wav"}), filesIn(host.file("a")));
    EXPECT_EQ(std::vector<std::string>{"song.wav"}, filesIn(host.file("b")));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(host.file("out").c_str()));
}

} // namespace
