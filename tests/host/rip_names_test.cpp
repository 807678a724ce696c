// Names from long titles as they land on disk: Wine, like the Linux file
// systems under it, keeps 255 bytes of a UTF-8 name and cuts a longer one
// without a word, so every name the host gives must fit that already, in
// this process and in workers alike.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const char kNight[] = "\xE5\xA4\x9C"; // one character, three bytes

// The name as a console in the ANSI code page shows it: '?' for the character.
std::string shown(const std::string& name) {
    std::string text = name;
    for (size_t at = text.find(kNight); at != std::string::npos; at = text.find(kNight, at))
        text.replace(at, 3, "?");
    return text;
}

std::string nights(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += kNight;
    return text;
}

// Two tracks of one WAV file, titled as given.
void writeDisc(const HostInstall& host, const std::string& first, const std::string& second) {
    writeFileBytes(host.file("disc.wav"), cdWav(numberedPcm(40 * kSector)));
    writeFileBytes(host.file("disc.cue"),
                   textBytes("\xEF\xBB\xBF"
                             "FILE \"disc.wav\" WAVE\n" +
                             cueTrack(1, first, 0) + cueTrack(2, second, 20)));
}

// Two titles that differ only past what a name keeps give one name: the run
// is refused before anything is written, as two tracks sent to one file are.
TEST(RipNames, TitlesThatDifferPastTheLimitAreOneFile) {
    HostInstall host;
    writeDisc(host, nights(85) + "A", nights(85) + "B");
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string out = std::string("out") + jobs;
        const HostRun run = host.run({"rip", "disc.cue", "--output-dir", out, "--name",
                                      "zz - %title%", "--overwrite", "-j", jobs});
        EXPECT_EQ(2u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.err, "to " + out + "\\" + shown("zz - " + nights(82) + ".mp3;")))
            << describeRun(run);
        EXPECT_EQ(std::vector<std::string>{}, filesIn(host.file(out)));
    }
}

// The default names of titles too long for a name: each cut before its
// extension, and reported as it is on disk.
TEST(RipNames, LongTitlesKeepTheirExtension) {
    HostInstall host;
    writeDisc(host, nights(84), nights(120) + "B");
    const std::vector<std::string> names = {"01 - " + nights(82) + ".mp3",
                                            "02 - " + nights(82) + ".mp3"};
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string out = std::string("out") + jobs;
        const HostRun run = host.run({"rip", "disc.cue", "--output-dir", out, "-j", jobs});
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        std::vector<std::string> written = names;
        written.push_back("disc.vantrel.log");
        EXPECT_EQ(written, filesIn(host.file(out)));
        for (const std::string& name : names) {
            EXPECT_LE(name.size(), 255u);
            EXPECT_TRUE(contains(run.out, out + "\\" + shown(name) + ": ")) << describeRun(run);
        }
    }
}

// The rip's own log is named for the sheet: cut where the sheet's name
// leaves no room for ".vantrel.log".
TEST(RipNames, TheRipsLogOfALongSheetNameFits) {
    HostInstall host;
    writeDisc(host, "One", "Two");
    const std::string sheet = nights(83) + ".cue"; // 253 bytes
    ASSERT_TRUE(
        MoveFileW(widePath(host.file("disc.cue")).c_str(), widePath(host.file(sheet)).c_str()));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string out = std::string("out") + jobs;
        const HostRun run = host.run({"rip", sheet, "--output-dir", out, "-j", jobs});
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        EXPECT_EQ(
            (std::vector<std::string>{"01 - One.mp3", "02 - Two.mp3", nights(81) + ".vantrel.log"}),
            filesIn(host.file(out)));
    }
}

} // namespace
