// CD images as rippers write them, ripped by vantrel-host.exe as a child
// process through the echoing encoder double: data tracks in every layout,
// sheets in UTF-16, UTF-8 and the ANSI code page with any line ends. Each
// region of an image has content of its own (audio numbered from its own
// seed, data sectors in a pattern of their own), so a byte taken from the
// wrong region shows in the comparison.
#include "cd_audio.h"
#include "host/expected_output.h"
#include "host/host_install.h"
#include "support/utf16_text.h"
#include "support/wide_text.h"

#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// The pattern starts at 0xA5 and goes on with 0xA5 ^ 13 = 0xA8. The term i * 13 alone would repeat
// after 256 bytes; i / 251 adds one every 251 bytes, so a block read from a wrong offset is less
// likely to look like the right one.
Bytes dataSectors(size_t sectors, size_t sectorBytes) {
    Bytes bytes(sectors * sectorBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0xA5 ^ (i * 13 + i / 251));
    return bytes;
}

// What an output file holds when the sheet names no title, performer or genre: the audio as it was
// handed to the encoder double, then a tag with empty fields.
Bytes untagged(const Bytes& pcm) {
    return pcm + tag("", "", "", kNoGenre);
}

// Expects disc.cue and the images it names to be written into the install first. The outputs land
// in the folder "out", where ripFile and filesIn look for them.
HostRun rip(const HostInstall& host) {
    return host.run({"rip", "disc.cue", "--output-dir", "out"});
}

std::string ripFile(const HostInstall& host, const std::string& name) {
    return host.file("out\\" + name);
}

// One BIN per track as game discs are ripped: data track 2 in a file of its
// own with a pregap, the audio tracks' INDEX 01 two seconds into their files.
TEST(CdImageRip, OneFilePerTrackWithADataTrack) {
    // Both starts of the data track must give the same outputs: the audio tracks lie in other
    // files, so the place of INDEX 01 in the data track's own file has no bearing on them.
    const struct {
        const char* dataIndex01;
        bool dataFileIsAFolder; // a file that only holds data is never opened
    } cases[] = {{"00:03:00", false}, {"00:01:00", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataIndex01);
        HostInstall host;
        const Bytes track1 = numberedPcm(10 * kSector, 1);
        // 170 sectors are the 150 before INDEX 01 (2 seconds at 75 sectors each) and 20 of the
        // track itself.
        const Bytes track3 = numberedPcm(170 * kSector, 3);
        const Bytes track4 = numberedPcm(170 * kSector, 4);
        writeFileBytes(host.file("Track 01.bin"), track1);
        // A folder under the data file's name can't be read as a file, so a rip that tried to open
        // it would fail instead of ending with exit code 0.
        if (c.dataFileIsAFolder)
            CreateDirectoryA(host.file("Track 02.bin").c_str(), nullptr);
        else
            writeFileBytes(host.file("Track 02.bin"), dataSectors(300, kAudioSectorBytes));
        writeFileBytes(host.file("Track 03.bin"), track3);
        writeFileBytes(host.file("Track 04.bin"), track4);
        writeFileBytes(host.file("disc.cue"),
                       textBytes(std::string("FILE \"Track 01.bin\" BINARY\r\n"
                                             "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                                             "FILE \"Track 02.bin\" BINARY\r\n"
                                             "  TRACK 02 MODE1/2352\r\n    INDEX 00 00:00:00\r\n"
                                             "    INDEX 01 ") +
                                 c.dataIndex01 +
                                 "\r\nFILE \"Track 03.bin\" BINARY\r\n"
                                 "  TRACK 03 AUDIO\r\n    INDEX 01 00:02:00\r\n"
                                 "FILE \"Track 04.bin\" BINARY\r\n"
                                 "  TRACK 04 AUDIO\r\n    INDEX 01 00:02:00\r\n"));

        const HostRun run = rip(host);
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        // The outputs keep the numbers of the disc: track 2 leaves a gap, and the tracks after it
        // are not renumbered.
        EXPECT_EQ((std::vector<std::string>{"01.mp3", "03.mp3", "04.mp3", "disc.vantrel.log"}),
                  filesIn(host.file("out")));
        EXPECT_EQ(untagged(track1), readFileBytes(ripFile(host, "01.mp3")));
        // Track 3 begins at sector 150 of its own file and runs on through the first 150 sectors
        // of the next, up to track 4's INDEX 01. The result is 20 + 150 sectors from two files,
        // joined without a break.
        EXPECT_EQ(untagged(frames(track3, 150 * kSector, 20 * kSector) +
                           frames(track4, 0, 150 * kSector)),
                  readFileBytes(ripFile(host, "03.mp3")))
            << "track 4's pregap at the start of its file stays with track 3";
        EXPECT_EQ(untagged(frames(track4, 150 * kSector, 20 * kSector)),
                  readFileBytes(ripFile(host, "04.mp3")));
        EXPECT_TRUE(
            contains(run.out, "note: track 2 is a data track (MODE1/2352) and is not ripped"))
            << run.out;
        // The 150 sectors before track 3 follow a data track. Adding them to the track before, as
        // is done for track 4, is not possible there, so they are left out and the user is told.
        EXPECT_TRUE(contains(run.out, "note: the 0:02.00 before track 3 (its pregap, after a data "
                                      "track) belong to no track and are not ripped"))
            << run.out;
        // Skipping a data track is expected and is told as a note on the standard output; the
        // error output stays empty.
        EXPECT_EQ("", run.err);
    }
}

// An enhanced CD: the audio session in one file, the data track last, in a
// file that is missing or named by a placeholder, or with no INDEX line.
TEST(CdImageRip, EnhancedCdWhoseDataTrackCannotBeRead) {
    // Track 2 has its INDEX 00 at sector 10 and its INDEX 01 at sector 12. The split is at 12, so
    // the two sectors of pregap go to track 1.
    const std::string audio = "REM GENRE Rock\nFILE \"audio.bin\" BINARY\n"
                              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 00 00:00:10\n    INDEX 01 00:00:12\n";
    const struct {
        const char* what;
        std::string dataTrack;
        // Empty where the data track can't affect where the audio ends, as it has a FILE of its
        // own. The last case shares audio.bin, so the end of track 2 is uncertain and a warning is
        // due.
        const char* warning;
    } cases[] = {
        {"only INDEX 00, file missing",
         "FILE \"data.bin\" BINARY\n  TRACK 03 MODE1/2352\n    INDEX 00 00:00:00\n", ""},
        {"INDEX 01, file missing",
         "FILE \"data.bin\" BINARY\n  TRACK 03 MODE2/2352\n    INDEX 01 00:02:00\n", ""},
        {"placeholder name, no INDEX", "FILE \"<Filename>.iso\" BINARY\n  TRACK 03 MODE1/2048\n",
         ""},
        {"no INDEX, in the audio's file", "  TRACK 03 MODE1/2352\n",
         "warning: track 3 (MODE1/2352) has no INDEX line that can be read, so track 2 is "
         "taken to run to the end of audio.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostInstall host;
        // The 7 beyond whole sectors show that the last track is taken to the true end of the file
        // and not rounded down to a sector: 30 - 12 = 18 sectors and the 7.
        const Bytes pcm = numberedPcm(30 * kSector + 7, 2);
        writeFileBytes(host.file("audio.bin"), pcm);
        writeFileBytes(host.file("disc.cue"), textBytes(audio + c.dataTrack));
        const HostRun run = rip(host);
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        // The genre stands at the head of the sheet, before the first TRACK, and has to reach the
        // tags of both tracks.
        EXPECT_EQ(frames(pcm, 0, 12 * kSector) + tag("", "", "", kGenreRock),
                  readFileBytes(ripFile(host, "01.mp3")));
        EXPECT_EQ(frames(pcm, 12 * kSector, 18 * kSector + 7) + tag("", "", "", kGenreRock),
                  readFileBytes(ripFile(host, "02.mp3")));
        EXPECT_TRUE(contains(run.out, "note: track 3 is a data track")) << run.out;
        EXPECT_TRUE(contains(run.err, c.warning)) << run.err;
        // An empty warning is found in any text, so the line above proves nothing for those cases.
        // This one does: the error output must be empty exactly when no warning is expected.
        EXPECT_EQ(*c.warning == '\0', run.err.empty()) << run.err;
    }
}

// One BIN holding data and audio: positions in it add up each track's
// sectors at the size of its mode, and data sectors never reach the audio.
TEST(CdImageRip, OneFileWithDataAndAudioSectors) {
    // In the first case this follows 100 sectors of 2048 bytes. Track 2's INDEX 01 at 00:03:25 is
    // sector 250, so 150 sectors into the audio; track 3 at 00:04:00 is sector 300, so 200 into
    // it. Counting the data sectors at 2352 bytes would shift both.
    const Bytes audioAfterData = numberedPcm(260 * kSector, 5);
    // In the second case the two tracks split this at sector 75, and the data track's INDEX 00 at
    // sector 150 ends track 2. Ending it at the data's INDEX 01 would put data sectors into the
    // audio.
    const Bytes audioBeforeData = numberedPcm(150 * kSector, 6);
    const struct {
        const char* what;
        std::string sheet;
        Bytes image;
        std::vector<std::pair<std::string, Bytes>> expected;
        const char* note;
    } cases[] = {
        {"MODE1/2048 data, then audio",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 00 00:01:25\n    INDEX 01 00:03:25\n"
         "  TRACK 03 AUDIO\n    INDEX 01 00:04:00\n",
         dataSectors(100, 2048) + audioAfterData,
         {{"02.mp3", frames(audioAfterData, 150 * kSector, 50 * kSector)},
          {"03.mp3", frames(audioAfterData, 200 * kSector, 60 * kSector)}},
         "note: the 0:02.00 before track 2 (its pregap, after a data track)"},
        {"audio, then data with a pregap of data sectors",
         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"
         "  TRACK 03 MODE1/2352\n    INDEX 00 00:02:00\n    INDEX 01 00:04:00\n",
         audioBeforeData + dataSectors(250, kAudioSectorBytes),
         {{"01.mp3", frames(audioBeforeData, 0, 75 * kSector)},
          {"02.mp3", frames(audioBeforeData, 75 * kSector, 75 * kSector)}},
         "note: track 3 is a data track (MODE1/2352) and is not ripped"},
        {"MODE2/2336 data between audio, in a MOTOROLA image",
         "FILE \"disc.bin\" MOTOROLA\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 MODE2/2336\n    INDEX 01 00:01:00\n"
         "  TRACK 03 AUDIO\n    INDEX 01 00:01:50\n",
         audioBeforeData, // swapped below
         {},
         "note: track 2 is a data track (MODE2/2336)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostInstall host;
        Bytes image = c.image;
        std::vector<std::pair<std::string, Bytes>> expected = c.expected;
        // Marks the MOTOROLA case, whose image and expected outputs are built here because the
        // bytes of its audio have to be swapped first.
        if (expected.empty()) {
            // Big-endian audio: 75 sectors, 50 of data, 100 of audio.
            Bytes swapped = audioBeforeData;
            // Swaps the two bytes of each 16-bit sample. The bound i + 1 keeps the second index
            // inside the buffer.
            for (size_t i = 0; i + 1 < swapped.size(); i += 2)
                std::swap(swapped[i], swapped[i + 1]);
            // The data sectors go in as they are. Track 3 at 00:01:50 is sector 125, which lies 75
            // * 2352 + 50 * 2336 bytes into the image.
            image = frames(swapped, 0, 75 * kSector) + dataSectors(50, 2336) +
                    frames(swapped, 75 * kSector, 75 * kSector);
            // The outputs are compared with the unswapped audio, so the rip must have turned the
            // samples back to little-endian.
            expected = {{"01.mp3", frames(audioBeforeData, 0, 75 * kSector)},
                        {"03.mp3", frames(audioBeforeData, 75 * kSector, 75 * kSector)}};
        }
        writeFileBytes(host.file("disc.bin"), image);
        writeFileBytes(host.file("disc.cue"), textBytes(c.sheet));
        const HostRun run = rip(host);
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        std::vector<std::string> names;
        for (const auto& file : expected) {
            names.push_back(file.first);
            EXPECT_EQ(untagged(file.second), readFileBytes(ripFile(host, file.first)))
                << file.first;
        }
        // The list is compared as a whole, so an output written for a data track fails the test as
        // well as a missing one.
        names.push_back("disc.vantrel.log");
        EXPECT_EQ(names, filesIn(host.file("out")));
        EXPECT_TRUE(contains(run.out, c.note)) << run.out;
    }
}

// The sheet's text in each encoding rippers use, with CRLF, LF or CR alone.
Bytes utf16(const std::u16string& text, bool bigEndian, bool mark) {
    return textBytes(utf16Bytes(text, bigEndian, mark));
}

// Copies the UTF-16 units one by one into a wide string. That keeps surrogate pairs whole because
// wchar_t has 16 bits on Windows.
Bytes utf8(const std::u16string& text) {
    return textBytes(utf8Text(std::wstring(text.begin(), text.end())));
}

// Keeps the low byte of each unit. This is right for ASCII and for U+00A0 to U+00FF, where
// Windows-1252 has the same numbers as Unicode (U+00EB is EB); other characters would come out
// wrong, so the sheet's texts must stay within these.
Bytes windows1252(const std::u16string& text) {
    Bytes bytes;
    for (char16_t unit : text)
        bytes.push_back(static_cast<uint8_t>(unit));
    return bytes;
}

TEST(CdImageRip, SheetsInEveryEncodingAndLineEnd) {
    // Characters outside ASCII stand in a disc title, a file name and a track title, so a wrong
    // decoding shows in the tag, in finding the image and in the name of the output.
    const std::vector<std::u16string> lines = {
        u"TITLE \"Zo\u00EB\"",      u"FILE \"Disc \u00E9.bin\" BINARY", u"  TRACK 01 AUDIO",
        u"    TITLE \"Caf\u00E9\"", u"    INDEX 01 00:00:00",           u"  TRACK 02 AUDIO",
        u"    INDEX 01 00:00:05",
    };
    // Puts the line end after the last line too.
    const auto joined = [&](const std::u16string& lineEnd) {
        std::u16string text;
        for (const std::u16string& line : lines)
            text += line + lineEnd;
        return text;
    };
    const struct {
        const char* what;
        Bytes sheet;
    } cases[] = {
        {"UTF-16 LE with mark", utf16(joined(u"\r\n"), false, true)},
        {"UTF-16 BE with mark", utf16(joined(u"\r\n"), true, true)},
        {"UTF-16 LE without mark", utf16(joined(u"\r\n"), false, false)},
        {"UTF-16 BE without mark, CR", utf16(joined(u"\r"), true, false)},
        {"UTF-8 with mark, CR", Bytes{0xEF, 0xBB, 0xBF} + utf8(joined(u"\r"))},
        {"UTF-8 without mark, LF", utf8(joined(u"\n"))},
        {"ANSI, CR", windows1252(joined(u"\r"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostInstall host;
        const Bytes pcm = numberedPcm(9 * kSector, 8);
        writeFileBytes(host.file("Disc \xC3\xA9.bin"), pcm); // the FILE name in each encoding
        writeFileBytes(host.file("disc.cue"), c.sheet);
        const HostRun run = rip(host);
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        // Whatever the encoding of the sheet, the tag has one byte per character (E9 for é) while
        // the name of the output is the full Unicode one, given here in UTF-8.
        EXPECT_EQ(frames(pcm, 0, 5 * kSector) + tag("Caf\xE9", "", "Zo\xEB", kNoGenre),
                  readFileBytes(ripFile(host, "01 - Caf\xC3\xA9.mp3")));
        // Track 2 has no title, so its file is named by the number alone. The disc's title is
        // still in its tag.
        EXPECT_EQ(frames(pcm, 5 * kSector, 4 * kSector) + tag("", "", "Zo\xEB", kNoGenre),
                  readFileBytes(ripFile(host, "02.mp3")));
    }

    // Beyond the ANSI code page: the FILE name still finds its file, the
    // title still names the output (the tag takes what the code page can).
    {
        HostInstall host;
        const Bytes pcm = numberedPcm(3 * kSector, 9);
        writeFileBytes(host.file("\xCE\x94\xCE\xAF\xCF\x83\xCE\xBA\xCE\xBF\xCF\x82.bin"), pcm);
        writeFileBytes(
            host.file("disc.cue"),
            utf16(u"FILE \"\u0394\u03AF\u03C3\u03BA\u03BF\u03C2.bin\" BINARY\r\n"
                  u"TRACK 01 AUDIO\r\nTITLE \"\u03A9\u03B4\u03AE\"\r\nINDEX 01 00:00:00\r\n",
                  false, true));
        const HostRun run = rip(host);
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        const Bytes written = readFileBytes(ripFile(host, "01 - \xCE\xA9\xCE\xB4\xCE\xAE.mp3"));
        // The size is checked before the audio is cut out of the file: 128 bytes of tag must
        // follow it. Their content is not compared.
        ASSERT_EQ(pcm.size() + 128, written.size());
        EXPECT_EQ(pcm, Bytes(written.begin(), written.begin() + static_cast<long>(pcm.size())));
    }

    HostInstall host;
    // The mark FF FE 00 00 begins with the UTF-16 mark FF FE, so a reader that looks at two bytes
    // alone would take this sheet for UTF-16.
    Bytes utf32 = {0xFF, 0xFE, 0, 0};
    // Two zero bytes after each unit make it a little-endian UTF-32 character. That holds because
    // the sheet has no surrogate pairs.
    for (char16_t unit : joined(u"\r\n"))
        utf32 = utf32 + Bytes{static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8), 0, 0};
    // No image is written this time: the error must be about the sheet and its encoding.
    writeFileBytes(host.file("disc.cue"), utf32);
    const HostRun run = rip(host);
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, "disc.cue: the sheet is in UTF-32 (little-endian)")) << run.err;
}

} // namespace
