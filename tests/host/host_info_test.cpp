// `vantrel-host info` as a user runs it: the support word, the plug-in's name
// and file type and its 28 formats, in the language of the user's locale,
// then the BLADEENC.DLL that the plug-in loaded: where Windows found it, its
// beVersion data and whether it is Vantrel's own build.
#include "host/host_install.h"
#include "support/oracle.h"
#include "support/test_language.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string expectedFormatLine(int index) {
    const int bitrate = oracle::bitrateOf(index);
    char description[32];
    std::snprintf(description, sizeof description,
                  testRunsInGerman() ? "%d kBit/sek, %s" : "%d kBit/sec, %s", bitrate,
                  index % 2 ? "Mono" : "Stereo");
    char line[96];
    std::snprintf(line, sizeof line, "  %2d  %-24s .MP3  %6d bytes/s\n", index, description,
                  bitrate * 128);
    return line;
}

std::string withoutCarriageReturns(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
    return text;
}

// The lines that name the encoder test double loaded from `path`.
std::string expectedTestDoubleLines(const std::string& path) {
    return "Encoder:      " + path +
           "\n"
           "  beVersion:  1.0, engine 0.94, 2000-12-01, https://fake.invalid/encoder\n"
           "  build:      not Vantrel's (no version resource)\n"
           "  note:       Windows found this library before Vantrel's BLADEENC.DLL: it looks\n"
           "              in the program's folder, the system folders, then PATH\n";
}

// The lines after the format list: the report on the encoder library.
std::string encoderLines(const std::string& out) {
    const size_t at = out.find("Encoder:");
    return at == std::string::npos ? std::string() : out.substr(at);
}

// PATH set for the child processes started while it lives.
class SearchPath {
  public:
    explicit SearchPath(const std::string& path) {
        char old[32768] = "";
        const DWORD length = GetEnvironmentVariableA("PATH", old, sizeof old);
        old_.assign(old, length < sizeof old ? length : 0);
        SetEnvironmentVariableA("PATH", path.c_str());
    }
    ~SearchPath() { SetEnvironmentVariableA("PATH", old_.c_str()); }
    SearchPath(const SearchPath&) = delete;
    SearchPath& operator=(const SearchPath&) = delete;

  private:
    std::string old_;
};

TEST(InfoCommand, DescribesThePlugInInTheUserLanguage) {
    HostInstall host;
    const HostRun run = host.run({"info"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);

    const bool german = testRunsInGerman();
    const std::string name =
        german ? "BladeEnc MP3 PlugIn f\xFCr Movrane" : "BladeEnc MP3 PlugIn for Movrane";
    const std::string fileType = german ? "MP3 Audiodatei" : "MP3 Audio file";
    std::string expected = "Support word: 0x00010001\n"
                           "Plug-in:      " +
                           name +
                           "\n"
                           "File type:    " +
                           fileType +
                           "\n"
                           "Formats:      28\n";
    for (int index = 0; index < 28; ++index)
        expected += expectedFormatLine(index);
    expected += expectedTestDoubleLines(host.file("BLADEENC.DLL"));

    EXPECT_EQ(expected, withoutCarriageReturns(run.out));
}

TEST(InfoCommand, NamesVantrelsOwnEncoderLibrary) {
    HostInstall host(false);
    ASSERT_TRUE(
        CopyFileA(realEncoderLibraryPath().c_str(), host.file("BLADEENC.DLL").c_str(), TRUE));
    const HostRun run = host.run({"info"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);

    const std::string lines = encoderLines(withoutCarriageReturns(run.out));
    const std::string expectedStart = "Encoder:      " + host.file("BLADEENC.DLL") +
                                      "\n"
                                      "  beVersion:  1.0, engine 3.100, ";
    EXPECT_EQ(expectedStart, lines.substr(0, expectedStart.size())) << lines;
    const std::string expectedEnd = "\n  build:      Vantrel's own, version " VANTREL_VERSION "\n";
    ASSERT_GE(lines.size(), expectedEnd.size()) << lines;
    EXPECT_EQ(expectedEnd, lines.substr(lines.size() - expectedEnd.size())) << lines;
}

// With no BLADEENC.DLL beside the program, Windows takes the first one on
// PATH, and the report names that one, whichever it is.
TEST(InfoCommand, NamesTheLibraryThatPathOrderFoundFirst) {
    const std::string testDouble = fakeEncoderFolder("complete") + "BLADEENC.DLL";
    const std::string ours = realEncoderLibraryPath();
    const std::string testDoubleFolder = fakeEncoderFolder("complete");
    const std::string ourFolder = binFolder();
    struct Case {
        std::string path;
        std::string loaded;
        bool vantrelBuild;
    } cases[] = {
        {testDoubleFolder + ";" + ourFolder, testDouble, false},
        {ourFolder + ";" + testDoubleFolder, ours, true},
    };
    for (const Case& test : cases) {
        HostInstall host(false);
        SearchPath searchPath(test.path);
        const HostRun run = host.run({"info"});
        ASSERT_EQ(0u, run.exitCode) << "PATH " << test.path << "\n" << describeRun(run);
        const std::string lines = encoderLines(withoutCarriageReturns(run.out));
        if (test.vantrelBuild) {
            EXPECT_EQ(0u, lines.find("Encoder:      " + test.loaded + "\n")) << lines;
            EXPECT_NE(std::string::npos, lines.find("  build:      Vantrel's own")) << lines;
        } else {
            EXPECT_EQ(expectedTestDoubleLines(test.loaded), lines) << "PATH " << test.path;
        }
    }
}

// The help text is printed without the plug-in loaded, so it spells out the
// bitrates of --bitrate: they must be the catalogue's.
TEST(InfoCommand, HelpListsTheCataloguesBitrates) {
    HostInstall host;
    const HostRun help = host.run({"help"});
    ASSERT_EQ(0u, help.exitCode) << describeRun(help);
    std::string line = "  --bitrate KBPS [--mono]  ";
    for (uint16_t bitrate : oracle::kBitrates)
        line += " " + std::to_string(bitrate);
    EXPECT_NE(std::string::npos, withoutCarriageReturns(help.out).find(line + "\n")) << help.out;
}

} // namespace
