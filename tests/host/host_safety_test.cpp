// vantrel-host with every file it touches, tried as a careless user and as an
// attacker would: outputs that are inputs under another name, temporaries
// whose names are taken, runs at once on one output, a library planted in the
// current folder, device names, Unicode and long names. Whatever happens, the
// other files' bytes stay as they were.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "support/wav_builder.h"
#include "formats/mp3_frames.h"
#include "support/test_paths.h"
#include "support/wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Counts newline characters, not lines of text, so a message that doesn't end in a newline counts
// as one fewer. The refusal tests expect exactly 1: one complete line and nothing after it.
size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Asks the file system for the 8.3 form, so the file must already exist. If the call fails, the
// buffer stays empty and so does the result: find_last_of gives npos, adding 1 wraps to 0, and
// substr(0) of an empty string is empty. The same wrap returns the whole string when it has no
// backslash.
std::string shortName(const std::string& path) {
    wchar_t shortPath[MAX_PATH] = L"";
    GetShortPathNameW(widePath(path).c_str(), shortPath, MAX_PATH);
    const std::string full = utf8Text(shortPath);
    return full.substr(full.find_last_of('\\') + 1);
}

// The new name comes first, the existing file second. Afterwards both names stand for one file
// with one set of bytes, so a write through either would show under the other, which is what the
// tests look for.
bool makeHardLink(const std::string& link, const std::string& existing) {
    return CreateHardLinkW(widePath(link).c_str(), widePath(existing).c_str(), nullptr) != 0;
}

// 14 is the length of ".vantrel-host-", so the comparison covers exactly the prefix. The result
// keeps the order filesIn gives, and the tests that compare whole lists depend on that order.
std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : filesIn(folder))
        if (name.compare(0, 14, ".vantrel-host-") == 0)
            found.push_back(name);
    return found;
}

// --- an output is never one of the inputs ---

TEST(OutputIdentity, AnOutputThatIsTheInputUnderAnotherNameIsRefused) {
    HostInstall host;
    // The name must be longer than eight characters before the extension: otherwise its short name
    // could be the same text, and the short name case would test nothing new.
    const std::string input = "averylongfilename_input.wav";
    const Bytes wav = cdWav(numberedPcm(3 * kSector));
    writeFileBytes(host.file(input), wav);
    CreateDirectoryA(host.file("sub").c_str(), nullptr);
    const SymbolicLink up("..", host.file("sub\\up"));
    const SymbolicLink link(input, host.file("link.wav"));
    ASSERT_TRUE(up.made() && link.made());
    ASSERT_TRUE(makeHardLink(host.file("hard.wav"), host.file(input)));
    // Taken after the links are made, so they belong to the expected listing and any file a
    // refused run adds or removes shows as a difference.
    const std::vector<std::string> before = filesIn(host.file(""));

    // Each output is a different spelling of, or link to, the one input file, so a plain
    // comparison of the two arguments would find none of them equal.
    const struct {
        const char* what;
        std::string output;
    } cases[] = {
        {"its short name", shortName(host.file(input))},
        {"upper case", "AVERYLONGFILENAME_INPUT.WAV"},
        {"a trailing dot", input + "."},
        {"the \\\\?\\ form", "\\\\?\\" + host.file(input)},
        {"the \\\\.\\ form", "\\\\.\\" + host.file(input)},
        {"a folder link to ..", "sub\\up\\" + input},
        {"a symbolic link", "link.wav"},
        {"a hard link", "hard.wav"},
    };
    for (const auto& c : cases) {
        // An empty string stands for no extra argument. Both forms must be refused alike:
        // --overwrite allows replacing an old output, not the file being read.
        for (const char* overwrite : {"", "--overwrite"}) {
            std::vector<std::string> args = {"encode", input, c.output};
            if (*overwrite)
                args.push_back(overwrite);
            const HostRun run = host.run(args);
            // Exit code 2 goes with arguments that are refused, as here and for device names. The
            // tests below expect 1 when an output exists already or can't be written.
            EXPECT_EQ(2u, run.exitCode) << c.what << " " << overwrite << "\n" << describeRun(run);
            // The message must quote both names as they were typed, not in resolved form, so that
            // the user recognises the arguments.
            EXPECT_TRUE(contains(run.err, "the output " + c.output + " is the input " + input))
                << c.what << "\n"
                << run.err;
            EXPECT_EQ(1u, lineCount(run.err)) << c.what << "\n" << run.err;
        }
        EXPECT_EQ(wav, readFileBytes(host.file(input))) << c.what;
        EXPECT_EQ(before, filesIn(host.file(""))) << c.what;
    }
}

TEST(OutputIdentity, ARipWhoseOutputWouldBeItsImageIsRefused) {
    HostInstall host;
    // Six sectors with track 2 starting at 00:00:03, three sectors in, give each track three.
    // Track 1's number and title make the output name "01 - Song.mp3", which is the image's own
    // name.
    const Bytes image = numberedPcm(6 * kSector);
    writeFileBytes(host.file("01 - Song.mp3"), image);
    const Bytes sheet = textBytes("FILE \"01 - Song.mp3\" BINARY\n"
                                  "TRACK 01 AUDIO\nTITLE Song\nINDEX 01 00:00:00\n"
                                  "TRACK 02 AUDIO\nTITLE Other\nINDEX 01 00:00:03\n");
    writeFileBytes(host.file("collide.cue"), sheet);
    // A link to "." makes "here" another name for the install folder, so in the last case the
    // output path differs from the image's path as text but still reaches the same file.
    const SymbolicLink here(".", host.file("here"));
    ASSERT_TRUE(here.made());
    const std::vector<std::vector<std::string>> cases = {
        {"rip", "collide.cue"},
        {"rip", "collide.cue", "--overwrite"},
        {"rip", "collide.cue", "--output-dir", "here", "--overwrite"},
    };
    for (const auto& args : cases) {
        const HostRun run = host.run(args);
        EXPECT_EQ(2u, run.exitCode) << args.back() << "\n" << describeRun(run);
        EXPECT_TRUE(contains(run.err, "track 1's output")) << run.err;
        EXPECT_TRUE(contains(run.err, "is the input 01 - Song.mp3")) << run.err;
        EXPECT_EQ(1u, lineCount(run.err)) << run.err;
        EXPECT_EQ(image, readFileBytes(host.file("01 - Song.mp3")));
        // Track 2's output collides with nothing. That it is missing too shows the whole rip is
        // refused before the first track is written, not just the track that collides.
        EXPECT_FALSE(fileExists(host.file("02 - Other.mp3"))) << "nothing is written";
    }
}

// --- temporaries are the run's own ---

TEST(Temporaries, NamesTakenByOthersAreLeftAlone) {
    HostInstall host;
    const Bytes pcm = numberedPcm(5 * kSector);
    writeFileBytes(host.file("good.wav"), cdWav(pcm));
    const Bytes notes = textBytes("someone's notes\n");
    // This is the output's name with ".partial" added, an obvious choice for a temporary. It
    // belongs to somebody else here and has to survive.
    writeFileBytes(host.file("keep.mp3.partial"), notes);
    writeFileBytes(host.file("victim.txt"), textBytes("linked by name\n"));
    writeFileBytes(host.file("victim2.txt"), textBytes("linked by a hard link\n"));

    // The run's first three names, taken before it starts: a plain file, a
    // hard link and a symbolic link to others' files.
    std::vector<std::string> taken;
    // Declared outside the callback so that the link object lives on through the run and the
    // checks after it.
    std::unique_ptr<SymbolicLink> link;
    RunOptions options;
    // The names contain the process id, so they can't be taken until the process exists. The
    // callback is the moment when the id is known and the run hasn't yet looked for a free name.
    options.beforeStart = [&](unsigned long processId) {
        const std::string stem = ".vantrel-host-" + std::to_string(processId) + "-";
        taken = {stem + "1.partial", stem + "2.partial", stem + "3.partial"};
        writeFileBytes(host.file(taken[0]), notes);
        makeHardLink(host.file(taken[1]), host.file("victim2.txt"));
        link.reset(new SymbolicLink("victim.txt", host.file(taken[2])));
    };
    const HostRun run = host.run({"encode", "good.wav", "keep.mp3"}, options);
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    // The install's encoder library is a double that hands the PCM back unchanged, so the expected
    // file is simply the input's samples followed by the tag.
    EXPECT_EQ(pcm + tag("", "", "", kNoGenre), readFileBytes(host.file("keep.mp3")));
    EXPECT_EQ(notes, readFileBytes(host.file("keep.mp3.partial")));
    // Shows that the callback ran, and guards the indexing below.
    ASSERT_EQ(3u, taken.size());
    EXPECT_EQ(notes, readFileBytes(host.file(taken[0])));
    // Both names of the hard link are read, then both ends of the symbolic link. Opening a taken
    // name for writing would have changed the victim; replacing the name would have changed only
    // the first of each pair.
    EXPECT_EQ(textBytes("linked by a hard link\n"), readFileBytes(host.file(taken[1])));
    EXPECT_EQ(textBytes("linked by a hard link\n"), readFileBytes(host.file("victim2.txt")));
    EXPECT_EQ(textBytes("linked by name\n"), readFileBytes(host.file(taken[2])));
    EXPECT_EQ(textBytes("linked by name\n"), readFileBytes(host.file("victim.txt")));
    // Comparing the whole list says two things at once: the three taken names are still there, and
    // there is no fourth.
    EXPECT_EQ(taken, temporariesIn(host.file(""))) << "the run's own temporary is gone";
}

TEST(Temporaries, NoneIsLeftAfterAFailure) {
    HostInstall host;
    writeFileBytes(host.file("in.wav"), cdWav(numberedPcm(2 * kSector)));
    writeFileBytes(host.file("short.bin"), numberedPcm(kSector));
    writeFileBytes(host.file("disc.cue"),
                   textBytes("FILE short.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    // Under Wine drive Z: is the root of the Unix file system. /dev/full is a file, so nothing can
    // be created below it, and /proc accepts no new files.
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"output is a folder", {"encode", "in.wav", "folder.mp3"}},
        {"output folder is a device file", {"encode", "in.wav", "Z:\\dev\\full\\x.mp3"}},
        {"output folder cannot be written", {"rip", "disc.cue", "--output-dir", "Z:\\proc"}},
    };
    // The folder has to stand at the output's name before the loop starts, or the first case would
    // be an ordinary run that succeeds.
    CreateDirectoryA(host.file("folder.mp3").c_str(), nullptr);
    for (const auto& c : cases) {
        const HostRun run = host.run(c.args);
        EXPECT_EQ(1u, run.exitCode) << c.what << "\n" << describeRun(run);
        EXPECT_TRUE(temporariesIn(host.file("")).empty()) << c.what;
    }
}

// A run killed outright cannot clean up: what it leaves is known by its name,
// and the next run neither takes it for output nor touches it.
TEST(Temporaries, AKilledRunLeavesOnlyARecognisableTemporary) {
    HostInstall host;
    // 400u << 20 is 419,430,400 bytes, large enough for the run to be still at work when its
    // temporary is noticed and the kill arrives.
    ASSERT_TRUE(writeSilentWav(host.file("long.wav"), 400u << 20));

    unsigned long killed = 0;
    RunOptions options;
    options.beforeStart = [&](unsigned long processId) { killed = processId; };
    // Answers false until a temporary shows up, so the kill can't land before the run has begun
    // its output, and true once the process has been ended.
    options.whileRunning = [&] {
        if (temporariesIn(host.file("")).empty())
            return false;
        const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, killed);
        // 9 is none of the codes the host is expected to return in these tests (0, 1 and 2), so
        // the assertion below proves that the run was killed and did not finish or fail by itself.
        TerminateProcess(process, 9);
        CloseHandle(process);
        return true;
    };
    HostRun run = host.run({"encode", "long.wav", "long.mp3"}, options);
    ASSERT_EQ(9u, run.exitCode) << describeRun(run);
    const std::vector<std::string> left = temporariesIn(host.file(""));
    ASSERT_EQ(1u, left.size());
    // Nobody took a name beforehand, so the run got its first one, number 1. The process id in it
    // ties the file to this very run.
    EXPECT_EQ(".vantrel-host-" + std::to_string(killed) + "-1.partial", left[0]);
    EXPECT_FALSE(fileExists(host.file("long.mp3")));
    // How much was written before the kill is a matter of timing, so the bytes are recorded as
    // they are and compared again after the next run.
    const Bytes leftBytes = readFileBytes(host.file(left[0]));

    writeFileBytes(host.file("short.wav"), cdWav(numberedPcm(kSector)));
    // Aims at the same output without --overwrite. It can succeed only because the killed run left
    // nothing under the final name.
    run = host.run({"encode", "short.wav", "long.mp3"});
    EXPECT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_EQ(numberedPcm(kSector) + tag("", "", "", kNoGenre),
              readFileBytes(host.file("long.mp3")));
    EXPECT_EQ(left, temporariesIn(host.file("")));
    EXPECT_EQ(leftBytes, readFileBytes(host.file(left[0])));
}

// --- a finished file replaces nothing by surprise ---

TEST(NoClobber, AnExistingOutputIsReplacedOnlyWithOverwrite) {
    const Bytes pcm = numberedPcm(2 * kSector);
    const Bytes expected = pcm + tag("", "", "", kNoGenre);
    // The victim and a plain old output get the same bytes, so reading out.mp3 must give this
    // value in all three cases, directly or through a link.
    const Bytes old = textBytes("an older file\n");
    enum class Old { File, HardLink, SymbolicLink };
    const struct {
        const char* what;
        Old old;
    } cases[] = {
        {"a file", Old::File},
        {"a hard link to another file", Old::HardLink},
        {"a symbolic link to another file", Old::SymbolicLink},
    };
    for (const auto& c : cases) {
        // Each case gets an install of its own, because the run with --overwrite leaves a plain
        // file where the link was.
        HostInstall host;
        writeFileBytes(host.file("in.wav"), cdWav(pcm));
        writeFileBytes(host.file("victim"), old);
        // Made in one case only, yet it must outlive the branch below and both runs, hence a
        // pointer declared out here.
        std::unique_ptr<SymbolicLink> link;
        if (c.old == Old::File)
            writeFileBytes(host.file("out.mp3"), old);
        else if (c.old == Old::HardLink)
            ASSERT_TRUE(makeHardLink(host.file("out.mp3"), host.file("victim"))) << c.what;
        else
            link.reset(new SymbolicLink("victim", host.file("out.mp3")));
        // If a link could not be made, the name would be free and the first run would rightly
        // succeed. Stopping here names the real cause.
        ASSERT_TRUE(fileExists(host.file("out.mp3"))) << c.what;

        HostRun run = host.run({"encode", "in.wav", "out.mp3"});
        EXPECT_EQ(1u, run.exitCode) << c.what << "\n" << describeRun(run);
        EXPECT_TRUE(contains(run.err, "out.mp3 already exists and was left as it is: give "
                                      "--overwrite to replace it"))
            << c.what << "\n"
            << run.err;
        EXPECT_EQ(old, readFileBytes(host.file("out.mp3"))) << c.what;

        run = host.run({"encode", "in.wav", "out.mp3", "--overwrite"});
        EXPECT_EQ(0u, run.exitCode) << c.what << "\n" << describeRun(run);
        EXPECT_EQ(expected, readFileBytes(host.file("out.mp3"))) << c.what;
        // --overwrite replaces the name, not the bytes behind it. Writing into the old file
        // instead would pass the check above and still destroy the victim.
        EXPECT_EQ(old, readFileBytes(host.file("victim"))) << c.what << ": written through";
        EXPECT_TRUE(temporariesIn(host.file("")).empty()) << c.what;
    }
}

// One output of each command that writes files, with the inputs it reads.
struct OutputCase {
    const char* what;
    std::vector<std::string> args; // without --overwrite
    std::string output;            // the file written, in the install folder
};

// 200 sectors at 75 to the second. Track 2 starts at 00:01:00, so track 1 takes 75 sectors and
// track 2 the other 125, which makes either one larger than the room the full disk test leaves.
const Bytes kOutputPcm = numberedPcm(200 * kSector);

// An empty folder puts the outputs beside the inputs. synth and encode take the folder as part of
// the output's path; rip makes its file names from the track titles, so it gets the folder through
// --output-dir.
std::vector<OutputCase> outputCases(const std::string& folder) {
    const std::string prefix = folder.empty() ? "" : folder + "\\";
    std::vector<std::string> rip = {"rip", "disc.cue"};
    if (!folder.empty())
        rip.insert(rip.end(), {"--output-dir", folder});
    // The rip's output name follows from TITLE A in writeOutputInputs, so the two must change
    // together. The rip must also stay last: the full disk test takes the last case to build its
    // parallel variant.
    return {
        {"synth", {"synth", prefix + "out.wav", "--seconds", "5"}, prefix + "out.wav"},
        {"encode", {"encode", "in.wav", prefix + "out.mp3"}, prefix + "out.mp3"},
        {"rip", rip, prefix + "01 - A.mp3"},
    };
}

// Writes the inputs of encode and rip whichever command is about to run; synth reads none. The
// sheet and image lie in the install folder even when the outputs go elsewhere.
void writeOutputInputs(const HostInstall& host) {
    writeFileBytes(host.file("in.wav"), cdWav(kOutputPcm));
    writeFileBytes(host.file("disc.bin"), kOutputPcm);
    writeFileBytes(host.file("disc.cue"),
                   textBytes("FILE disc.bin BINARY\n"
                             "TRACK 01 AUDIO\nTITLE A\nINDEX 01 00:00:00\n"
                             "TRACK 02 AUDIO\nTITLE B\nINDEX 01 00:01:00\n"));
}

// Takes its argument by value, so the caller's list is left as it was and the same case can be run
// without the option and then with it.
std::vector<std::string> withOverwrite(std::vector<std::string> args) {
    args.push_back("--overwrite");
    return args;
}

// A link that leads nowhere is something at the output's name: only
// --overwrite replaces it, and then the link itself, never creating what it
// pointed at. (Wine makes no junctions; a link to a folder that has gone is
// what a broken one is there.)
TEST(NoClobber, LinksThatLeadNowhereAreReplacedOnlyWithOverwrite) {
    const struct {
        const char* what;
        const char* target;
        bool toFolder;
    } links[] = {
        {"a dangling link", "gone.txt", false},
        {"a broken junction", "gone folder", true},
    };
    for (const auto& link : links) {
        for (const OutputCase& c : outputCases("")) {
            const std::string what = std::string(link.what) + ", " + c.what;
            HostInstall host;
            writeOutputInputs(host);
            // The folder must exist while the link is made, so that the link becomes one to a
            // folder. It is removed right afterwards to break the link.
            if (link.toFolder)
                CreateDirectoryA(host.file(link.target).c_str(), nullptr);
            const SymbolicLink symbolicLink(link.target, host.file(c.output));
            ASSERT_TRUE(symbolicLink.made()) << what;
            if (link.toFolder)
                RemoveDirectoryA(host.file(link.target).c_str());

            HostRun run = host.run(c.args);
            EXPECT_EQ(1u, run.exitCode) << what << "\n" << describeRun(run);
            EXPECT_TRUE(contains(run.err, "already exists and was left as it is: give "
                                          "--overwrite to replace it"))
                << what << "\n"
                << run.err;
            // The link must still be there with its old target. Checking only that the name exists
            // would miss a link that had been replaced by a file.
            EXPECT_EQ(link.target, symbolicLink.target()) << what;

            run = host.run(withOverwrite(c.args));
            EXPECT_EQ(0u, run.exitCode) << what << "\n" << describeRun(run);
            EXPECT_EQ("", symbolicLink.target()) << what << ": the link is still there";
            // An ID3v1 tag takes 128 bytes, so anything larger holds more than a tag with no audio
            // in front of it.
            EXPECT_GT(readFileBytes(host.file(c.output)).size(), 128u) << what;
            EXPECT_FALSE(fileExists(host.file(link.target))) << what << ": written through";
            EXPECT_TRUE(temporariesIn(host.file("")).empty()) << what;
        }
    }
}

// Removing or replacing a link to a folder could reach the folder (under
// Wine every call that would do it acts on the folder), so none is touched,
// --overwrite or not.
TEST(NoClobber, ALinkToAFolderIsLeftAsItIs) {
    for (const OutputCase& c : outputCases("")) {
        for (const bool overwrite : {false, true}) {
            const std::string what = std::string(c.what) + (overwrite ? " --overwrite" : "");
            HostInstall host;
            writeOutputInputs(host);
            CreateDirectoryA(host.file("folder").c_str(), nullptr);
            // A file inside the folder shows both kinds of damage: it would vanish if the folder
            // were emptied or replaced, and the exact listing below would show any output written
            // next to it.
            writeFileBytes(host.file("folder\\kept.txt"), textBytes("kept\n"));
            const SymbolicLink link("folder", host.file(c.output));
            ASSERT_TRUE(link.made()) << what;

            // Both rounds of the loop expect the same refusal and exit code, so the option makes
            // no difference here, unlike with a link that leads nowhere.
            const HostRun run = host.run(overwrite ? withOverwrite(c.args) : c.args);
            EXPECT_EQ(1u, run.exitCode) << what << "\n" << describeRun(run);
            EXPECT_TRUE(contains(run.err, "it is a link to a folder, which is left as it is"))
                << what << "\n"
                << run.err;
            EXPECT_EQ("folder", link.target()) << what;
            EXPECT_EQ(std::vector<std::string>{"kept.txt"}, filesIn(host.file("folder"))) << what;
            EXPECT_EQ(textBytes("kept\n"), readFileBytes(host.file("folder\\kept.txt"))) << what;
            EXPECT_TRUE(temporariesIn(host.file("")).empty()) << what;
        }
    }
}

// --- a disk that fills up ---

// Write calls may report success for bytes the disk never took (under Wine,
// on a full tmpfs): each file is held against what was meant before it takes
// its name, so the old file stays, nothing is left behind, and the same run
// goes through once there is room.
TEST(FullDisk, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const Bytes old = textBytes("the good file from before\n");
    // Only the outputs go to the small disk. The inputs stay in the install folder, so reading
    // them can't be what fails.
    std::vector<OutputCase> cases = outputCases("disk");
    // A copy of the last case, the rip, run with two workers so that both tracks may be short of
    // room at the same time.
    OutputCase parallel = cases.back();
    parallel.what = "rip -j 2";
    parallel.args.insert(parallel.args.end(), {"-j", "2"});
    cases.push_back(parallel);
    for (const OutputCase& c : cases) {
        HostInstall host;
        // Declared after the install, so it is destroyed before it: the disk lies in a folder of
        // that install.
        const SmallDisk disk(host.file("disk"), 1u << 20);
        // The skip returns from the whole test, not just from this case, since a machine that
        // can't provide the disk can't do so for the others either.
        if (!disk.problem().empty())
            GTEST_SKIP() << disk.problem();
        writeOutputInputs(host);
        // The old output has to be written before the disk is filled, while there is still room
        // for it.
        writeFileBytes(host.file(c.output), old);
        // 64u << 10 leaves 65,536 bytes of the 1 MiB. Track 1 alone has 75 sectors of 2352 bytes,
        // 176,400 in all, so even the smallest rip output can't fit.
        ASSERT_TRUE(disk.fillLeaving(64u << 10)) << c.what;

        HostRun run = host.run(withOverwrite(c.args));
        EXPECT_EQ(1u, run.exitCode) << c.what << "\n" << describeRun(run);
        // The plug-in sees its own writes fail; the host sees what the disk
        // holds of its own.
        EXPECT_TRUE(contains(run.err, "was not written: a write failed: the file on disk") ||
                    (c.what != std::string("synth") &&
                     contains(run.err, "was not written: MVR_WriteBuffer failed: WriteError")))
            << c.what << "\n"
            << run.err;
        EXPECT_EQ(old, readFileBytes(host.file(c.output))) << c.what;
        EXPECT_TRUE(temporariesIn(host.file("disk")).empty()) << c.what;
        EXPECT_FALSE(fileExists(host.file("disk\\02 - B.mp3"))) << c.what;

        // Removing the filler gives the space back. The same command must then succeed, which
        // shows that the failed run left nothing that stands in its way.
        DeleteFileA(host.file("disk\\filler").c_str());
        run = host.run(withOverwrite(c.args));
        EXPECT_EQ(0u, run.exitCode) << c.what << " with room\n" << describeRun(run);
        EXPECT_NE(old, readFileBytes(host.file(c.output))) << c.what;
    }
}

TEST(NoClobber, ARipLeavesAnExistingTrackFileAndWritesTheOthers) {
    HostInstall host;
    const Bytes pcm = numberedPcm(6 * kSector);
    writeFileBytes(host.file("disc.bin"), pcm);
    writeFileBytes(host.file("disc.cue"),
                   textBytes("FILE disc.bin BINARY\n"
                             "TRACK 01 AUDIO\nTITLE A\nINDEX 01 00:00:00\n"
                             "TRACK 02 AUDIO\nTITLE B\nINDEX 01 00:00:03\n"));
    const Bytes old = textBytes("kept\n");
    writeFileBytes(host.file("01 - A.mp3"), old);
    HostRun run = host.run({"rip", "disc.cue"});
    // One track that can't be written makes the whole rip return 1, although the other track is
    // finished and kept.
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, "01 - A.mp3 was not written: .\\01 - A.mp3 already exists"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "--overwrite")) << run.err;
    EXPECT_EQ(old, readFileBytes(host.file("01 - A.mp3")));
    // The arguments of frames are an offset and a length: track 2 starts three sectors into the
    // image and runs for the remaining three.
    EXPECT_EQ(frames(pcm, 3 * kSector, 3 * kSector) + tag("B", "", "", kNoGenre),
              readFileBytes(host.file("02 - B.mp3")));

    run = host.run({"rip", "disc.cue", "--overwrite"});
    EXPECT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_EQ(frames(pcm, 0, 3 * kSector) + tag("A", "", "", kNoGenre),
              readFileBytes(host.file("01 - A.mp3")));
}

// Workers of one rip replace their own track files side by side; none of them
// may hold a sibling's output open while that one is renamed into place.
TEST(NoClobber, AParallelRipWithOverwriteReplacesEveryTrackFile) {
    HostInstall host;
    constexpr int kTracks = 40;
    // One sector for each track, so track i is exactly sector i - 1 and a file that received a
    // sibling's audio is noticed.
    const Bytes pcm = numberedPcm(kTracks * kSector);
    writeFileBytes(host.file("disc.bin"), pcm);
    std::string sheet = "FILE disc.bin BINARY\n";
    // Two digits, as in the sheet and in the names the rip gives its files: 7 becomes "07", and 12
    // stays as it is.
    auto name = [](int i) { return (i < 10 ? "0" : "") + std::to_string(i); };
    for (int i = 1; i <= kTracks; ++i) {
        sheet += "TRACK " + name(i) + " AUDIO\nTITLE T" + std::to_string(i) + "\nINDEX 01 " +
                 cueTime(static_cast<size_t>(i - 1)) + "\n";
        // Every output name is taken beforehand, so each worker has to replace a file in the first
        // round too, not just create one.
        writeFileBytes(host.file(name(i) + " - T" + std::to_string(i) + ".mp3"),
                       textBytes("kept\n"));
    }
    writeFileBytes(host.file("disc.cue"), textBytes(sheet));
    // Whether two workers get in each other's way depends on timing, so the rip is repeated. Later
    // rounds replace the files the round before wrote.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const HostRun run = host.run({"rip", "disc.cue", "--overwrite", "-j", "6"});
        EXPECT_EQ(0u, run.exitCode) << describeRun(run);
        for (int i = 1; i <= kTracks; ++i)
            EXPECT_EQ(frames(pcm, (i - 1) * kSector, kSector) +
                          tag("T" + std::to_string(i), "", "", kNoGenre),
                      readFileBytes(host.file(name(i) + " - T" + std::to_string(i) + ".mp3")))
                << "track " << i;
    }
}

// Runs started together on one output: one of them puts its file in place,
// the others fail cleanly; the file is exactly the winner's, never a mix.
TEST(NoClobber, RunsAtOnceOnOneOutputNeverMix) {
    HostInstall host;
    std::vector<Bytes> solo;
    for (int i = 0; i < 4; ++i) {
        // The starting values 1, 1001, 2001 and 3001 make the four inputs differ, so the bytes of
        // the shared output tell which run wrote them.
        const Bytes pcm = numberedPcm(40 * kSector, static_cast<uint16_t>(1000 * i + 1));
        writeFileBytes(host.file("in" + std::to_string(i) + ".wav"), cdWav(pcm));
        solo.push_back(pcm + tag("", "", "", kNoGenre));
    }
    const struct {
        size_t runs;
        int rounds;
    } cases[] = {{2, 12}, {4, 8}};
    for (const auto& c : cases) {
        for (int round = 0; round < c.rounds; ++round) {
            // Removes the previous round's winner. If it stayed, every run would find the output
            // taken and there would be no winner. In the first round there is nothing to delete,
            // which does no harm.
            DeleteFileA(host.file("shared.mp3").c_str());
            std::vector<std::vector<std::string>> runs;
            for (size_t i = 0; i < c.runs; ++i)
                runs.push_back({"encode", "in" + std::to_string(i) + ".wav", "shared.mp3"});
            const std::vector<HostRun> results = host.runTogether(runs);
            const std::string label =
                std::to_string(c.runs) + " runs, round " + std::to_string(round);
            std::vector<size_t> winners;
            for (size_t i = 0; i < results.size(); ++i) {
                if (results[i].exitCode == 0) {
                    winners.push_back(i);
                    continue;
                }
                EXPECT_EQ(1u, results[i].exitCode) << label << "\n" << describeRun(results[i]);
                EXPECT_TRUE(contains(results[i].err, "--overwrite")) << label << "\n"
                                                                     << results[i].err;
            }
            // Has to be an assertion that stops the test, as winners[0] is read next. Two winners
            // would mean that a run without --overwrite had replaced a finished file.
            ASSERT_EQ(1u, winners.size()) << label;
            EXPECT_TRUE(readFileBytes(host.file("shared.mp3")) == solo[winners[0]])
                << label << ": the file is not run " << winners[0] << "'s own output";
            EXPECT_TRUE(temporariesIn(host.file("")).empty()) << label;
        }
    }
}

// --- the library search leaves the current folder out ---

TEST(LibrarySearch, ALibraryPlantedInTheCurrentFolderIsNotLoaded) {
    // With false the install comes without an encoder library of its own, so the host has to
    // search for one.
    HostInstall host(false);
    CreateDirectoryA(host.file("work").c_str(), nullptr);
    CreateDirectoryA(host.file("lib").c_str(), nullptr);
    // The planted double is a complete one that would load and encode if the search reached it.
    // The first run can therefore fail only because the current folder is left out.
    CopyFileA((fakeEncoderFolder("complete") + "BLADEENC.DLL").c_str(),
              host.file("work\\BLADEENC.DLL").c_str(), FALSE);
    CopyFileA(realEncoderLibraryPath().c_str(), host.file("lib\\BLADEENC.DLL").c_str(), FALSE);
    const Bytes pcm = numberedPcm(20 * kSector);
    writeFileBytes(host.file("work\\song.wav"), cdWav(pcm));

    RunOptions fromWork;
    fromWork.currentFolder = host.file("work");
    HostRun run = host.run({"encode", "song.wav", "song.mp3"}, fromWork);
    EXPECT_EQ(1u, run.exitCode) << "only the planted library is there\n" << describeRun(run);
    EXPECT_TRUE(contains(run.err, "BLADEENC.DLL")) << run.err;
    EXPECT_FALSE(fileExists(host.file("work\\song.mp3")));

    // The real library now comes first on PATH while the planted one still lies in the current
    // folder, so this run shows which of the two the search prefers.
    fromWork.pathFirst = host.file("lib");
    // The plug-in's file alone, as the library wrote it.
    run = host.run({"encode", "song.wav", "song.mp3", "--tags", "id3v1"}, fromWork);
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    const Bytes written = readFileBytes(host.file("work\\song.mp3"));
    // The double would have echoed the samples, so output equal to the PCM plus a tag would give
    // it away.
    EXPECT_NE(pcm + tag("", "", "", kNoGenre), written) << "the planted echoing library was used";
    const Mp3FileLayout layout = readMp3File(written);
    EXPECT_EQ("", layout.problem);
    // 20 sectors of 588 samples are 11,760, and an MPEG-1 Layer III frame holds 1152. That is a
    // little over 10.2 frames, so at least 11 are needed.
    EXPECT_GT(layout.frames.size(), 10u) << "PATH's encoder library wrote MPEG frames";
}

// --- device names ---

TEST(DeviceNames, AreRefusedForEveryOutputBeforeEncoding) {
    HostInstall host;
    writeFileBytes(host.file("in.wav"), cdWav(numberedPcm(kSector)));
    writeFileBytes(host.file("d.bin"), numberedPcm(kSector));
    writeFileBytes(host.file("disc.cue"),
                   textBytes("FILE d.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    const std::vector<std::string> before = filesIn(host.file(""));
    const std::string com1 = "COM\xC2\xB9"; // superscript one
    // The spellings vary what Windows ignores around a device name: case, whatever follows the
    // first dot, trailing dots and spaces, a colon, a drive or folder in front. Superscript digits
    // count as digits after COM and LPT. The folder "sub" is never made, so the refusal can't
    // depend on it existing.
    const std::vector<std::vector<std::string>> cases = {
        {"encode", "in.wav", "com1.mp3"},
        {"encode", "in.wav", "nul.mp3"},
        {"encode", "in.wav", "NUL"},
        {"encode", "in.wav", "NUL:"},
        {"encode", "in.wav", "CON:"},
        {"encode", "in.wav", "c:con"},
        {"encode", "in.wav", "\\\\.\\NUL"},
        {"encode", "in.wav", com1},
        {"encode", "in.wav", com1 + ".mp3"},
        {"encode", "in.wav", "nul."},
        {"encode", "in.wav", "con  "},
        {"encode", "in.wav", "Nul. .mp3"},
        {"encode", "in.wav", "con .mp3"},
        {"encode", "in.wav", "sub\\lpt9.mp3"},
        {"encode", "in.wav", "C:\\windows\\conout$.mp3"},
        {"encode", "in.wav", "Aux.tar.gz", "--overwrite"},
        {"encode", "in.wav", "--output-dir", "NUL:"},
        {"rip", "disc.cue", "--output-dir", "prn"},
        {"rip", "disc.cue", "--output-dir", "NUL:"},
        {"rip", "disc.cue", "--output-dir", "c:con"},
        {"rip", "disc.cue", "--output-dir", "\\\\.\\NUL"},
        {"rip", "disc.cue", "--output-dir", "LPT\xC2\xB3"},
        {"synth", "com9.wav"},
        {"synth", "NUL:"},
        {"synth", "\\\\.\\NUL"},
        {"synth", "LPT\xC2\xB2.wav", "--overwrite"},
    };
    for (const auto& args : cases) {
        std::string what;
        for (const std::string& arg : args)
            what += arg + " ";
        const HostRun run = host.run(args);
        EXPECT_EQ(2u, run.exitCode) << what << "\n" << describeRun(run);
        EXPECT_TRUE(contains(run.err, "names a device of Windows, not a file (CON, PRN, AUX, NUL, "
                                      "CONIN$ and CONOUT$, and COM or LPT followed by a digit"))
            << what << "\n"
            << run.err;
        EXPECT_TRUE(contains(run.err, "choose another name")) << what << "\n" << run.err;
        EXPECT_EQ(1u, lineCount(run.err)) << what << "\n" << run.err;
        // Nothing may be created before the refusal, neither an output folder nor a temporary.
        EXPECT_EQ(before, filesIn(host.file(""))) << what;
    }
}

// Titles are made into names that are files whatever device they spell.
TEST(DeviceNames, TitlesThatSpellDevicesGiveFiles) {
    HostInstall host;
    const Bytes pcm = numberedPcm(4 * kSector);
    writeFileBytes(host.file("d.bin"), pcm);
    const char* const titles[] = {"NUL:", "c:con", "COM\xC2\xB9", "\\\\.\\NUL"};
    std::string sheet = "FILE d.bin BINARY\n";
    // The loop's index is both the track's number less one and its start in sectors, so each title
    // gets one sector. The fixed zeros in the text hold for single digits only.
    for (int i = 0; i < 4; ++i)
        sheet += "TRACK 0" + std::to_string(i + 1) + " AUDIO\nTITLE \"" + titles[i] +
                 "\"\nINDEX 01 00:00:0" + std::to_string(i) + "\n";
    writeFileBytes(host.file("disc.cue"), textBytes(sheet));
    const HostRun run = host.run({"rip", "disc.cue", "--output-dir", "out"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    // Characters a file name can't hold become underscores: "\\.\NUL" turns into "__._NUL". COM
    // with a superscript one has no such character and would still spell a device, so it gets an
    // underscore in front.
    EXPECT_EQ((std::vector<std::string>{"01 - NUL_.mp3", "02 - c_con.mp3", "03 - _COM\xC2\xB9.mp3",
                                        "04 - __._NUL.mp3", "disc.vantrel.log"}),
              filesIn(host.file("out")));
    // The tag keeps the title without the added underscore, and in ANSI: the superscript one is
    // the single byte B9 there, but C2 B9 in the UTF-8 file name.
    EXPECT_EQ(frames(pcm, 2 * kSector, kSector) + tag("COM\xB9", "", "", kNoGenre),
              readFileBytes(host.file("out\\03 - _COM\xC2\xB9.mp3")));
}

// --- Unicode and long names ---

TEST(UnicodeNames, TitlesAndPathsRoundTripToTheRightFiles) {
    HostInstall host;
    const Bytes pcm = numberedPcm(6 * kSector);
    // The literal is split because a hex escape takes in every hex digit that follows: the "b" of
    // "but" would otherwise be read as part of \xA9. The titles below are split for the same
    // reason.
    const std::string image = "Bj\xC3\xB6rk - D\xC3\xA9"
                              "but.bin";
    const std::string japanese = "\xE5\xA4\x9C\xE3\x81\xAB\xE9\xA7\x86\xE3\x81\x91\xE3\x82\x8B";
    const std::string cyrillic = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE";
    const std::string folder = "\xE5\x87\xBA\xE5\x8A\x9B"; // no ANSI name: its short one is used
    writeFileBytes(host.file(image), pcm);
    writeFileBytes(host.file("disc.cue"),
                   textBytes("FILE \"" + image + "\" BINARY\n" + "TRACK 01 AUDIO\nTITLE \"" +
                             japanese + "\"\nINDEX 01 00:00:00\n" + "TRACK 02 AUDIO\nTITLE \"" +
                             cyrillic + "\"\nPERFORMER \"Bj\xC3\xB6rk\"\nINDEX 01 00:00:03\n"));
    HostRun run = host.run({"rip", "disc.cue", "--output-dir", folder});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_EQ((std::vector<std::string>{"01 - " + japanese + ".mp3", "02 - " + cyrillic + ".mp3",
                                        "disc.vantrel.log"}),
              filesIn(host.file(folder)));
    EXPECT_EQ(frames(pcm, 0, 3 * kSector) + tag("?????", "", "", kNoGenre),
              readFileBytes(host.file(folder + "\\01 - " + japanese + ".mp3")))
        << "the tag keeps the ANSI rule";
    // Each character the ANSI code page lacks becomes one question mark, so the four Cyrillic
    // letters give four, and the five Japanese characters above give five. The performer's ö does
    // exist there, as the byte F6.
    EXPECT_EQ(frames(pcm, 3 * kSector, 3 * kSector) + tag("????", "Bj\xF6rk", "", kNoGenre),
              readFileBytes(host.file(folder + "\\02 - " + cyrillic + ".mp3")));

    const std::string input = cyrillic + ".wav";
    writeFileBytes(host.file(input), cdWav(pcm));
    run = host.run({"encode", input, japanese + ".mp3", "--title",
                    "D\xC3\xA9"
                    "but " +
                        japanese});
    // Run without --output-dir, so input, output and temporary all lie in the install folder, and
    // the last check looks there.
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_EQ(pcm + tag("D\xE9"
                        "but ?????",
                        "", "", kNoGenre),
              readFileBytes(host.file(japanese + ".mp3")));
    EXPECT_TRUE(temporariesIn(host.file("")).empty());
}

TEST(LongNames, AFileNameOf255CharactersWorks) {
    HostInstall host;
    const Bytes pcm = numberedPcm(kSector);
    // 251 characters and a four-character extension make 255, the longest a single name may be. A
    // temporary named after the output with a suffix added would be too long.
    const std::string input = std::string(251, 'i') + ".wav";
    const std::string output = std::string(251, 'o') + ".mp3";
    writeFileBytes(host.file(input), cdWav(pcm));
    HostRun run = host.run({"encode", input, output});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_EQ(pcm + tag("", "", "", kNoGenre), readFileBytes(host.file(output)));

    // The title is cut to 120 characters in the file name. With "01 - " and ".mp3" that makes 129,
    // and behind a folder name of 200 the path goes past 330 characters, well over MAX_PATH.
    const std::string title(140, 't');
    writeFileBytes(host.file("t.bin"), pcm);
    writeFileBytes(host.file("t.cue"), textBytes("FILE t.bin BINARY\nTRACK 01 AUDIO\nTITLE " +
                                                 title + "\nINDEX 01 00:00:00\n"));
    run = host.run({"rip", "t.cue", "--output-dir", std::string(200, 'd')});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_EQ((std::vector<std::string>{"01 - " + std::string(120, 't') + ".mp3", "t.vantrel.log"}),
              filesIn(host.file(std::string(200, 'd'))));
}

// --- long outputs ---

// PCM that is itself a run of MPEG frames: the echoing double hands it back
// as the "encoded" audio, so the output is a valid MP3 file, which inspect
// then walks. The host reads a file piece by piece, never whole (a WAV's
// first 1 MB for its header, the PCM in blocks of 1.2 MB, the MP3 in
// inspect's windows of 1 MB), so what a size can break lies at those pieces'
// ends: 17 MB is more than ten blocks and ten windows, and no end of one
// falls between two frames.
TEST(LongOutputs, AreEncodedAndInspectedPieceByPiece) {
    HostInstall host;
    // The length and the header bytes belong together: a reader works out from the header where
    // the next frame starts, so changing one without the other breaks the chain after the first
    // frame.
    Bytes frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x44;
    Bytes block;
    // 4096 frames of 417 bytes are 1,708,032 bytes. Four frames are 1668 bytes, which is 417
    // sample frames of four bytes, so the block ends on a whole sample and is valid PCM as well.
    for (int i = 0; i < 4 * 1024; ++i) // 4 frames fill 417 stereo sample frames
        block = block + frame;
    const uint64_t blocks = 10; // of 4096 frames, 1.7 MB
    const uint64_t dataBytes = blocks * block.size();
    const Bytes header = cdWavHeader(static_cast<uint32_t>(dataBytes));
    FILE* wav = _wfopen(widePath(host.file("long.wav")).c_str(), L"wb");
    ASSERT_NE(nullptr, wav);
    std::fwrite(header.data(), 1, header.size(), wav);
    for (uint64_t i = 0; i < blocks; ++i)
        std::fwrite(block.data(), 1, block.size(), wav);
    // Closing flushes what is still buffered, so a failure to write the last bytes shows here and
    // not as a puzzling result of the encoder.
    ASSERT_EQ(0, std::fclose(wav));

    HostRun run = host.run({"encode", "long.wav", "long.mp3"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    DeleteFileA(host.file("long.wav").c_str());
    run = host.run({"inspect", "long.mp3"});
    EXPECT_EQ(0u, run.exitCode) << describeRun(run);
    // 10 blocks of 4096 frames are 40,960 frames and 17,080,320 bytes. The line expected below
    // counts the audio alone, so the size must equal the PCM's without the tag behind it.
    const uint64_t frameCount = blocks * 4 * 1024;
    EXPECT_TRUE(contains(run.out, "Frames:       " + std::to_string(frameCount) + " (" +
                                      std::to_string(dataBytes) + " bytes of audio)"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "Problem:      none")) << run.out;
}

} // namespace
