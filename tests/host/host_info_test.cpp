// `vantrel-host info` as a user runs it: the support word, the plug-in's name
// and file type and its 28 formats, in the language of the user's locale.
#include "host/host_install.h"
#include "support/test_language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const int kBitrates[14] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

std::string expectedFormatLine(int index) {
    const int bitrate = kBitrates[index / 2];
    char description[32];
    std::snprintf(description, sizeof description,
                  testRunsInGerman() ? "%d kBit/sek, %s" : "%d kBit/sec, %s", bitrate,
                  index % 2 ? "Mono" : "Stereo");
    char line[96];
    std::snprintf(line, sizeof line, "  %2d  %-24s .MP3  %6d bytes/s\n", index, description,
                  bitrate * 128);
    return line;
}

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

    std::string out = run.out;
    for (size_t at; (at = out.find("\r\n")) != std::string::npos;)
        out.erase(at, 1);
    EXPECT_EQ(expected, out);
}

} // namespace
