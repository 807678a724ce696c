// vantrel-host.exe run as a user runs it. Through the echoing test double a
// written file is exactly the PCM the host fed in, then the ID3v1 tag, so the
// split of every track can be checked byte for byte.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "support/wav_builder.h"
#include "support/oracle.h"
#include "support/scratch_registry_key.h"
#include "formats/wav_header.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace {

// What a mono format feeds the encoder: floor((l + r) / 2) per frame.
Bytes monoMix(const Bytes& pcm) {
    Bytes mixed;
    // Takes whole frames of 4 bytes and drops a shorter rest. The bound is written as i + 3
    // because pcm.size() - 3 would wrap around for input of fewer than 3 bytes.
    for (size_t i = 0; i + 3 < pcm.size(); i += 4) {
        // The bytes are joined low byte first as an int, and the cast then restores the sign: FE
        // FF is 65534 and becomes -2.
        const int left = static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8);
        const int right = static_cast<int16_t>(pcm[i + 2] | pcm[i + 3] << 8);
        // Unsigned, so that the shift below yields the plain high byte: a mix of -2 is 0xFFFE and
        // is stored as FE FF.
        const auto mix = static_cast<uint16_t>(
            oracle::monoMix(static_cast<int16_t>(left), static_cast<int16_t>(right)));
        mixed.push_back(static_cast<uint8_t>(mix));
        mixed.push_back(static_cast<uint8_t>(mix >> 8));
    }
    return mixed;
}

// --- encode ---

TEST(EncodeCommand, WritesThePcmAndTheTagUnderTheFinalName) {
    // The samples pass through the encoder double unchanged, so the test can compare the whole
    // output: 1500 * 4 bytes of PCM and the 128 bytes of the tag. The last block has 1500 - 2 *
    // 588 = 324 frames.
    HostInstall host;
    // 1500 frames: two full blocks of 588 and a short last one.
    const Bytes pcm = numberedPcm(1500);
    // The LIST chunk of 5 bytes and its pad byte push the audio from byte 44 to 58, so a host that
    // assumed the usual offset would feed header bytes to the encoder.
    writeFileBytes(
        host.file("in.wav"),
        WavBuilder().chunk("LIST", {'I', 'N', 'F', 'O', 1}).fmt(1, 2, 44100, 16).data(pcm).bytes());

    const HostRun run = host.run({"encode", "in.wav", "out.mp3", "--title", "Song", "--artist",
                                  "Singer", "--album", "Record", "--genre", "rock"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    // The genre was given as "rock" in lower case and must still be found in the list.
    EXPECT_EQ(pcm + tag("Song", "Singer", "Record", kGenreRock),
              readFileBytes(host.file("out.mp3")));
    // A leftover under the .partial name would mean that the finished output was copied or the
    // work file forgotten.
    EXPECT_FALSE(fileExists(host.file("out.mp3.partial")));
    // 1500 frames at 44100 Hz last 0.034 seconds, shown as 0:00.03.
    EXPECT_TRUE(contains(run.out, "out.mp3: 0:00.03, ")) << run.out;
    EXPECT_TRUE(contains(run.out, "x real time")) << run.out;
    EXPECT_EQ("", run.err) << "no progress bar into a file, and nothing to warn about";
}

TEST(EncodeCommand, FormatOptionsChooseTheFormat) {
    const Bytes pcm = numberedPcm(700, 30000); // sums beyond 16 bits
    // The double shows whether the host mixed down to mono, since the file then holds 2 bytes a
    // frame instead of 4. The bit rate leaves no trace in these bytes, so for --bitrate 320 the
    // test proves no more than that it is accepted and stays stereo. A list of options must be
    // empty or have at least two entries, because the failure message reads the first two.
    const struct {
        std::vector<std::string> options;
        bool mono;
    } cases[] = {
        {{}, false},
        {{"--bitrate", "64", "--mono"}, true},
        {{"--format", "17"}, true},
        {{"--format", "26"}, false},
        {{"--bitrate", "320"}, false},
    };
    for (const auto& c : cases) {
        // A new install for each case, so that an out.mp3 from the case before cannot pass for
        // this one's.
        HostInstall host;
        writeFileBytes(host.file("in.wav"), cdWav(pcm));
        std::vector<std::string> args = {"encode", "in.wav", "out.mp3"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const HostRun run = host.run(args);
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        // The mix is made from the samples the test wrote, independently of the host. With values
        // near 30000 the sum of both channels exceeds 32767, so a host adding in 16 bits would
        // give different bytes.
        EXPECT_EQ((c.mono ? monoMix(pcm) : pcm) + tag("", "", "", kNoGenre),
                  readFileBytes(host.file("out.mp3")))
            << (c.options.empty() ? "default" : c.options[0] + " " + c.options[1]);
    }
}

// The extension is replaced, not appended, and the space in the name must survive both the command
// line and the making of the output name.
TEST(EncodeCommand, OutputNameDefaultsToTheInputsWithMp3) {
    HostInstall host;
    writeFileBytes(host.file("take 1.wav"), cdWav(numberedPcm(10)));
    const HostRun run = host.run({"encode", "take 1.wav"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(fileExists(host.file("take 1.mp3")));
}

TEST(EncodeCommand, LongTextsAreCutSafely) {
    HostInstall host;
    writeFileBytes(host.file("in.wav"), cdWav(numberedPcm(10)));
    // Far more than the 30 characters an ID3v1 text field holds. The same text is given as genre,
    // which no list entry matches: that is a warning and an empty genre, not a failure.
    const std::string longText(1000, 'x');
    const HostRun run = host.run({"encode", "in.wav", "out.mp3", "--title", longText, "--artist",
                                  longText, "--album", longText, "--genre", longText});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_EQ(numberedPcm(10) + tag(longText, longText, longText, kNoGenre),
              readFileBytes(host.file("out.mp3")));
    EXPECT_TRUE(contains(run.err, "is not in the ID3v1 list")) << run.err;
}

TEST(EncodeCommand, TruncatedWavIsEncodedAsFarAsItGoesWithAWarning) {
    HostInstall host;
    const Bytes pcm = numberedPcm(1000);
    Bytes file = cdWav(pcm);
    file.resize(file.size() - 401); // 899.75 frames left
    writeFileBytes(host.file("cut.wav"), file);
    const HostRun run = host.run({"encode", "cut.wav", "out.mp3"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, "warning: cut.wav: the file is truncated")) << run.err;
    // 3599 of the 4000 bytes are left. The host feeds 899 whole frames, 3596 bytes, and drops the
    // last 3, which would otherwise reach the encoder as part of a frame.
    EXPECT_EQ(frames(pcm, 0, 899) + tag("", "", "", kNoGenre), readFileBytes(host.file("out.mp3")));
}

// A data chunk declaring fewer bytes than follow it as the file's last chunk
// is taken as declared, with a warning naming both sizes; the second case has
// what follows the declared bytes beyond the header the host reads first.
TEST(EncodeCommand, WavDeclaringLessThanItHoldsIsTakenAsDeclaredWithAWarning) {
    // 300000 frames are 1200000 bytes, the second figure in both warnings.
    const Bytes pcm = numberedPcm(300000);
    // With 280000 frames declared, 1120000 bytes belong to the audio and 80000 follow. With 0
    // declared the encode still succeeds, and the output is the tag alone.
    const struct {
        size_t declaredFrames;
        const char* warning;
    } cases[] = {
        {0, "warning: in.wav: its data chunk declares 0 bytes, but 1200000 follow it to the end "
            "of the file; only the declared 0 are read"},
        {280000, "warning: in.wav: its data chunk declares 1120000 bytes, but 1200000 follow it"},
    };
    for (const auto& c : cases) {
        HostInstall host;
        // The declared size is given in bytes, 4 a frame, while all 300000 frames are written
        // behind it.
        writeFileBytes(host.file("in.wav"),
                       WavBuilder()
                           .fmt(1, 2, 44100, 16)
                           .data(pcm, static_cast<int64_t>(c.declaredFrames * 4))
                           .bytes());
        const HostRun run = host.run({"encode", "in.wav", "out.mp3"});
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.err, c.warning)) << run.err;
        // The undeclared samples must not slip into the output: the tag follows directly after the
        // declared frames.
        EXPECT_EQ(frames(pcm, 0, c.declaredFrames) + tag("", "", "", kNoGenre),
                  readFileBytes(host.file("out.mp3")));
    }
}

// The bytes per second are a figure players work out again: a wrong one is
// said, and the audio read at its rate.
TEST(EncodeCommand, WavWithWrongBytesPerSecondIsEncodedWithAWarning) {
    HostInstall host;
    // The audio itself is sound and one sector long; 88200 is half of the 44100 * 4 = 176400 it
    // should say.
    const Bytes pcm = numberedPcm(kSector);
    writeFileBytes(host.file("in.wav"),
                   WavBuilder().fmtFields(1, 2, 44100, 88200, 4, 16).data(pcm).bytes());
    const HostRun run = host.run({"encode", "in.wav", "out.mp3"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    // The reader's own sentence about the contradiction, to which the host adds which of the two
    // figures it goes by.
    EXPECT_TRUE(contains(run.err, "in.wav: its fmt chunk gives 88200 bytes per second, but 16-bit "
                                  "stereo PCM at 44100 Hz takes 176400 (its rate, 44100 Hz, is "
                                  "taken)"))
        << run.err;
    EXPECT_EQ(pcm + tag("", "", "", kNoGenre), readFileBytes(host.file("out.mp3")));
}

TEST(EncodeCommand, RefusesInputItCannotUseAndSaysWhy) {
    // A sound file of 84 bytes, used here for the case cut off at byte 30, in the middle of the
    // fmt chunk.
    const Bytes good = cdWav(numberedPcm(10));
    // Each part must appear in the error output. Where the file is readable audio of another
    // shape, the message also has to offer a sox command for converting it; the files that are no
    // WAV at all get just the reason.
    const struct {
        const char* what;
        Bytes file;
        std::vector<const char*> errorParts;
    } cases[] = {
        {"8-bit mono",
         WavBuilder().fmt(1, 1, 22050, 8).data(Bytes(100, 0x80)).bytes(),
         {"is 8-bit mono PCM at 22050 Hz", "16-bit stereo PCM at 44100 Hz", "sox"}},
        {"float",
         WavBuilder().fmtExtensible(3, 2, 44100, 32).data({}).bytes(),
         {"32-bit stereo floating-point", "sox"}},
        {"block align 1",
         WavBuilder().fmtFields(1, 2, 44100, 44100, 1, 16).data(Bytes(100, 1)).bytes(),
         {"in.wav cannot be used: its fmt chunk says 16-bit stereo PCM, which takes 4 bytes a "
          "frame, but gives a frame size (block align) of 1",
          "sox \"in.wav\" -b 16 -c 2 -r 44100 -e signed-integer converted.wav"}},
        {"block align 8",
         WavBuilder().fmtFields(1, 2, 44100, 352800, 8, 16).data(Bytes(100, 1)).bytes(),
         {"gives a frame size (block align) of 8", "sox"}},
        {"16 bits in 32",
         WavBuilder().fmtExtensible(1, 2, 44100, 32, 16).data({}).bytes(),
         {"is 16-bit stereo PCM in 32-bit containers at 44100 Hz", "sox"}},
        {"not RIFF", Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0, 0}, {"not a RIFF file"}},
        {"header cut", Bytes(good.begin(), good.begin() + 30), {"cannot be read as a WAV", "fmt"}},
    };
    for (const auto& c : cases) {
        HostInstall host;
        writeFileBytes(host.file("in.wav"), c.file);
        const HostRun run = host.run({"encode", "in.wav", "out.mp3"});
        EXPECT_EQ(1u, run.exitCode) << c.what << "\n" << describeRun(run);
        for (const char* part : c.errorParts)
            EXPECT_TRUE(contains(run.err, part)) << c.what << ": no \"" << part << "\" in\n"
                                                 << run.err;
        // With a wrong block align the description is the very shape the host asks for. A message
        // built from it would say that the file is 16-bit stereo PCM and that this is what is
        // needed, so the host has to name the contradiction instead.
        EXPECT_FALSE(contains(run.err, "is 16-bit stereo PCM at 44100 Hz;"))
            << c.what << ": what it is, said as what is wanted\n"
            << run.err;
        // A refused input must leave neither the output nor its .partial file.
        EXPECT_FALSE(fileExists(host.file("out.mp3"))) << c.what;
        EXPECT_FALSE(fileExists(host.file("out.mp3.partial"))) << c.what;
    }
    HostInstall host;
    // A file that cannot be read exits with 1 like other failures of the work itself; 2 is kept
    // for mistakes in the command line.
    const HostRun run = host.run({"encode", "absent.wav", "out.mp3"});
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, "cannot read absent.wav")) << run.err;
}

TEST(EncodeCommand, UnwritableOutputLeavesNothingBehind) {
    HostInstall host;
    writeFileBytes(host.file("in.wav"), cdWav(numberedPcm(100)));

    // The host does not create the missing folder for encode, and the message repeats the path as
    // the user typed it.
    HostRun run = host.run({"encode", "in.wav", "no such folder\\out.mp3"});
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, "cannot write no such folder\\out.mp3")) << run.err;

    // A folder that already has the output's name cannot be replaced by a file. The host must
    // notice and clean up, so no .partial file stays beside it.
    CreateDirectoryA(host.file("taken.mp3").c_str(), nullptr);
    run = host.run({"encode", "in.wav", "taken.mp3"});
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, "it is a folder")) << run.err;
    EXPECT_FALSE(fileExists(host.file("taken.mp3.partial")));
}

TEST(EncodeCommand, MissingEncoderLibraryIsNamed) {
    // With false the install lacks BLADEENC.DLL. The host must still start, since it is the one to
    // name the missing library.
    HostInstall host(false);
    writeFileBytes(host.file("in.wav"), cdWav(numberedPcm(100)));
    // Both commands need the library, the second without writing a file. The element type is
    // spelled out because nested braces alone would not tell the compiler what the list holds.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"encode", "in.wav", "out.mp3"},
          std::vector<std::string>{"info"}}) {
        const HostRun run = host.run(args);
        EXPECT_EQ(1u, run.exitCode) << args[0] << "\n" << describeRun(run);
        EXPECT_TRUE(contains(run.err, "BLADEENC.DLL")) << run.err;
    }
    EXPECT_FALSE(fileExists(host.file("out.mp3")));
    EXPECT_FALSE(fileExists(host.file("out.mp3.partial")));
}

TEST(CommandLine, MistakesExitWithUsageErrors) {
    // One install serves all cases, because none of them may write anything; the listing after the
    // loop checks that for the lot.
    HostInstall host;
    writeFileBytes(host.file("in.wav"), cdWav(numberedPcm(10)));
    // Among the less obvious ones: --format and --mono together are refused; IN.WAV is the input
    // again, as Windows ignores case in file names, and would be overwritten; and --title belongs
    // to encode, since rip takes its texts from the sheet.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"encode"},
        {"encode", "in.wav", "a.mp3", "b.mp3"},
        {"encode", "in.wav", "--bitrate", "100"},
        {"encode", "in.wav", "--bitrate"},
        {"encode", "in.wav", "--format", "28"},
        {"encode", "in.wav", "--format", "-1"},
        {"encode", "in.wav", "--format", "3", "--mono"},
        {"encode", "in.wav", "--loud"},
        {"encode", "in.wav", "IN.WAV"},
        {"rip"},
        {"rip", "a.cue", "--title", "x"},
        {"config", "CRC=maybe"},
        {"config", "Volume=1"},
        {"inspect"},
    };
    for (const auto& args : cases) {
        const HostRun run = host.run(args);
        std::string line;
        for (const std::string& arg : args)
            line += arg + " ";
        // Exit code 2 sets a mistake in the command line apart from work that failed, which exits
        // with 1, so a script can tell them apart.
        EXPECT_EQ(2u, run.exitCode) << "vantrel-host " << line << "\n" << describeRun(run);
        EXPECT_TRUE(contains(run.err, "vantrel-host")) << line << run.err;
    }
    // The comparison covers the order of the names too, capitals before small letters. Besides
    // in.wav the folder holds what the install put there.
    EXPECT_EQ(
        (std::vector<std::string>{"BLADEENC.DLL", "Vantrel.dll", "in.wav", "vantrel-host.exe"}),
        filesIn(host.file("")))
        << "a wrong command line writes nothing";
    // Help that was asked for is a success and goes to the standard output, while the same program
    // complains on the error output when the command line is wrong.
    const HostRun help = host.run({"help"});
    EXPECT_EQ(0u, help.exitCode);
    EXPECT_TRUE(contains(help.out, "rip DISC.cue")) << help.out;
}

// --- rip ---

// Three tracks in one BIN: a hidden track before track 1 (track 0), and
// pregaps (INDEX 00) before tracks 2 and 3 that stay with the track before.
TEST(RipCommand, SplitsABinImageAtIndex01AndTagsEachTrack) {
    HostInstall host;
    // The 100 frames beyond 40 sectors check that the last track runs to the end of the image and
    // is not rounded down to a whole sector.
    const Bytes pcm = numberedPcm(40 * kSector + 100);
    writeFileBytes(host.file("disc.bin"), pcm);
    writeFileBytes(host.file("disc.cue"), textBytes("REM GENRE Rock\r\n"
                                                    "PERFORMER \"The Band\"\r\n"
                                                    "TITLE \"Live Album\"\r\n"
                                                    "FILE \"disc.bin\" BINARY\r\n"
                                                    "  TRACK 01 AUDIO\r\n"
                                                    "    TITLE \"One\"\r\n"
                                                    "    INDEX 00 00:00:00\r\n"
                                                    "    INDEX 01 00:00:02\r\n"
                                                    "  TRACK 02 AUDIO\r\n"
                                                    "    TITLE \"Two\"\r\n"
                                                    "    PERFORMER \"Guest Star\"\r\n"
                                                    "    INDEX 00 00:00:10\r\n"
                                                    "    INDEX 01 00:00:13\r\n"
                                                    "  TRACK 03 AUDIO\r\n"
                                                    "    TITLE \"AC/DC: Live?\"\r\n"
                                                    "    INDEX 00 00:00:30\r\n"
                                                    "    INDEX 01 00:00:31\r\n"));

    const HostRun run = host.run({"rip", "disc.cue", "--output-dir", "out"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    // Characters that Windows does not allow in file names become underscores, so "AC/DC: Live?"
    // turns into "AC_DC_ Live_". A track without a title is named by its number alone. The log
    // lies beside the tracks, and the missing folder is made by the host.
    EXPECT_EQ((std::vector<std::string>{"00.mp3", "01 - One.mp3", "02 - Two.mp3",
                                        "03 - AC_DC_ Live_.mp3", "disc.vantrel.log"}),
              filesIn(host.file("out")));
    // The sheet's times count sectors of kSector frames, 75 to the second. Track 0 is what lies
    // before 00:00:02; it has no title and takes the performer and album of the disc.
    EXPECT_EQ(frames(pcm, 0, 2 * kSector) + tag("", "The Band", "Live Album", kGenreRock),
              readFileBytes(host.file("out\\00.mp3")));
    // From sector 2 to 13, so 11 sectors: the pregap of track 2, sectors 10 to 13, goes to the end
    // of track 1.
    EXPECT_EQ(frames(pcm, 2 * kSector, 11 * kSector) +
                  tag("One", "The Band", "Live Album", kGenreRock),
              readFileBytes(host.file("out\\01 - One.mp3")));
    // From sector 13 to 31, past the INDEX 00 of track 3 at 30. The track's own performer takes
    // the place of the disc's.
    EXPECT_EQ(frames(pcm, 13 * kSector, 18 * kSector) +
                  tag("Two", "Guest Star", "Live Album", kGenreRock),
              readFileBytes(host.file("out\\02 - Two.mp3")));
    // From sector 31 to the end of the image: 9 sectors and the 100 odd frames. The tag keeps the
    // title as it stands in the sheet, unlike the file name.
    EXPECT_EQ(frames(pcm, 31 * kSector, 9 * kSector + 100) +
                  tag("AC/DC: Live?", "The Band", "Live Album", kGenreRock),
              readFileBytes(host.file("out\\03 - AC_DC_ Live_.mp3")));
    EXPECT_TRUE(contains(run.out, "(a hidden track) are ripped as track 0")) << run.out;
    // 18 sectors at 75 to the second are 0.24 seconds.
    EXPECT_TRUE(contains(run.out, "out\\02 - Two.mp3: 0:00.24, ")) << run.out;
}

// The audio before track 1 is track 0 only when it holds sound, and not
// with --no-hidden-track; here or in a worker, and named by the template.
TEST(RipCommand, TheSoundBeforeTrackOneIsTrackZero) {
    HostInstall host;
    Bytes silentStart = numberedPcm(20 * kSector, 4);
    // Clears the 3 sectors before INDEX 01 of track 1, at 4 bytes a frame. From there on both
    // images are the same, so silence alone decides the difference.
    std::fill(silentStart.begin(), silentStart.begin() + 3 * kSector * 4, 0);
    const Bytes soundStart = numberedPcm(20 * kSector, 4);
    writeFileBytes(host.file("disc.cue"),
                   textBytes("TITLE \"Album\"\r\nFILE \"disc.bin\" BINARY\r\n"
                             "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n"
                             "    INDEX 00 00:00:00\r\n    INDEX 01 00:00:03\r\n"
                             "  TRACK 02 AUDIO\r\n    INDEX 01 00:00:12\r\n"));
    // files lists what must exist. Its first entry also tells the loop whether a hidden track is
    // expected, so a case with track 0 must name that file first. image points to one of the two
    // buffers above, which outlive the table.
    struct Case {
        const char* what;
        const Bytes* image;
        std::vector<std::string> args;
        std::vector<std::string> files;
        std::string note;
    } cases[] = {
        {"sound", &soundStart, {}, {"00.mp3", "01 - One.mp3", "02.mp3"}, "ripped as track 0"},
        {"sound, in workers",
         &soundStart,
         {"-j", "3"},
         {"00.mp3", "01 - One.mp3", "02.mp3"},
         "ripped as track 0"},
        {"a template",
         &soundStart,
         {"--name", "%album%/%track%"},
         {"Album\\00.mp3", "Album\\01.mp3", "Album\\02.mp3"},
         "ripped as track 0"},
        {"--no-hidden-track",
         &soundStart,
         {"--no-hidden-track"},
         {"01 - One.mp3", "02.mp3"},
         "are not ripped (--no-hidden-track)"},
        {"silence", &silentStart, {}, {"01 - One.mp3", "02.mp3"}, "are digital silence"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The image is replaced for each case under the same name, while the sheet stays as it is.
        writeFileBytes(host.file("disc.bin"), *c.image);
        // An output folder for each case, since they share one install: a 00.mp3 left by an
        // earlier case would make the check for its absence fail.
        const std::string out = "out" + std::to_string(++run);
        std::vector<std::string> args = {"rip", "disc.cue", "--output-dir", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun ripped = host.run(args);
        ASSERT_EQ(0u, ripped.exitCode) << describeRun(ripped);
        EXPECT_TRUE(contains(ripped.out, c.note)) << ripped.out;
        // Takes paths with subfolders as well, which the %album%/%track% template creates.
        const auto exists = [&](const std::string& file) {
            return GetFileAttributesA(host.file(out + "\\" + file).c_str()) !=
                   INVALID_FILE_ATTRIBUTES;
        };
        for (const std::string& file : c.files)
            EXPECT_TRUE(exists(file)) << file;
        const std::string first = c.files.front();
        if (first.find("00.mp3") != std::string::npos) {
            const Bytes hidden = readFileBytes(host.file(out + "\\" + first));
            // Ends the test here if the file has no more than a tag, because stepping back 128
            // bytes from the end of a shorter one would leave the buffer.
            ASSERT_GT(hidden.size(), 128u);
            // The tag's text differs with the case, so its 128 bytes are cut off and the samples
            // alone are compared.
            EXPECT_EQ(frames(*c.image, 0, 3 * kSector), Bytes(hidden.begin(), hidden.end() - 128))
                << "the audio before INDEX 01, then the tag";
        } else {
            // The listed files would be found even if a hidden track had been written too, so its
            // absence is checked by itself.
            EXPECT_FALSE(exists("00.mp3"));
        }
    }
}

// A hidden track in a WAV file of its own before track 1's: ripped when it
// is there; when it is not, a note, and the rest of the disc is ripped.
TEST(RipCommand, AHiddenTrackInAFileOfItsOwn) {
    HostInstall host;
    // Seven frames more than two sectors, to see that a file of its own is taken to its very end.
    const Bytes hidden = numberedPcm(2 * kSector + 7, 5);
    writeFileBytes(host.file("disc.bin"), numberedPcm(10 * kSector, 6));
    // INDEX 00 of track 1 lies in the first file and INDEX 01 at the start of the second, so the
    // whole first file comes before track 1.
    writeFileBytes(host.file("disc.cue"),
                   textBytes("FILE \"00 - hidden.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                             "    INDEX 00 00:00:00\r\nFILE \"disc.bin\" BINARY\r\n"
                             "    INDEX 01 00:00:00\r\n"));
    // The same sheet is ripped twice, first without the WAV it names. The exit code stays 0,
    // because no track with an INDEX 01 is affected.
    const HostRun without = host.run({"rip", "disc.cue", "--output-dir", "without"});
    EXPECT_EQ(0u, without.exitCode) << describeRun(without);
    EXPECT_TRUE(contains(without.out, "the audio before track 1's INDEX 01 in it is not ripped"))
        << without.out;
    // The exact listing shows that not even an empty 00.mp3 is left for the missing file.
    EXPECT_EQ((std::vector<std::string>{"01.mp3", "disc.vantrel.log"}),
              filesIn(host.file("without")));

    writeFileBytes(host.file("00 - hidden.wav"), cdWav(hidden));
    const HostRun with = host.run({"rip", "disc.cue", "--output-dir", "with"});
    EXPECT_EQ(0u, with.exitCode) << describeRun(with);
    EXPECT_EQ((std::vector<std::string>{"00.mp3", "01.mp3", "disc.vantrel.log"}),
              filesIn(host.file("with")));
    const Bytes written = readFileBytes(host.file("with\\00.mp3"));
    // As above, the cut of 128 bytes needs a file longer than the tag.
    ASSERT_GT(written.size(), 128u);
    EXPECT_EQ(hidden, Bytes(written.begin(), written.end() - 128));
}

// One WAV file per track, as rippers write them: track 2's pregap lies at the
// end of the first file, its INDEX 01 at the start of the second. UTF-8 texts.
TEST(RipCommand, FollowsTracksAcrossWaveFiles) {
    HostInstall host;
    // Ten sectors and 5 frames: the end of track 1 is set by the end of this file and falls on no
    // sector boundary.
    const Bytes first = numberedPcm(10 * kSector + 5, 1);
    const Bytes second = numberedPcm(12 * kSector, 9);
    writeFileBytes(host.file("a.wav"), cdWav(first));
    // The LIST chunk moves the audio of this file to byte 56. Times in the sheet count from the
    // start of the audio, so the offset must come from the WAV header.
    writeFileBytes(host.file("b.wav"),
                   WavBuilder().chunk("LIST", {1, 2, 3}).fmt(1, 2, 44100, 16).data(second).bytes());
    // The text starts with a UTF-8 byte order mark, which must not become part of the TITLE
    // command, and its lines end in a bare line feed where other sheets here use CR LF.
    const std::string text =
        "\xEF\xBB\xBFTITLE \"Caf\xC3\xA9 Songs\"\n"
        "FILE \"a.wav\" WAVE\n"
        "TRACK 01 AUDIO\nTITLE \"First\"\nINDEX 01 00:00:00\n"
        "TRACK 02 AUDIO\nTITLE \"Caf\xC3\xA9\"\nREM GENRE Jazz\nINDEX 00 00:00:07\n"
        "FILE \"b.wav\" WAVE\n"
        "INDEX 01 00:00:00\n"
        "TRACK 03 AUDIO\nINDEX 01 00:00:04\n";
    writeFileBytes(host.file("disc.cue"), textBytes(text));

    const HostRun run = host.run({"rip", "disc.cue", "--output-dir", "."});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    // Track 1 is the whole first file: the pregap of track 2 from 00:00:07 stays with it although
    // track 2 starts in another file. The expected byte E9 for the accented letter holds for ANSI
    // code pages such as 1252, so the test depends on the system's setting.
    EXPECT_EQ(first + tag("First", "", "Caf\xE9 Songs", kNoGenre),
              readFileBytes(host.file("01 - First.mp3")));
    EXPECT_EQ(frames(second, 0, 4 * kSector) + tag("Caf\xE9", "", "Caf\xE9 Songs", 8),
              readFileBytes(host.file("02 - Caf\xC3\xA9.mp3")))
        << "the file name keeps the title, the tag has it in the ANSI code page; the track's own "
           "genre (Jazz)";
    // From sector 4 to the end of the second file at 12. The genre given inside track 2 must not
    // carry over to this one.
    EXPECT_EQ(frames(second, 4 * kSector, 8 * kSector) + tag("", "", "Caf\xE9 Songs", kNoGenre),
              readFileBytes(host.file("03.mp3")));
}

TEST(RipCommand, MotorolaImagesAreBigEndian) {
    HostInstall host;
    const Bytes littleEndian = numberedPcm(2 * kSector);
    // The image is the expected audio with the two bytes of each sample exchanged. The host has to
    // swap them back, or each sample would be garbled.
    Bytes bigEndian = littleEndian;
    for (size_t i = 0; i + 1 < bigEndian.size(); i += 2)
        std::swap(bigEndian[i], bigEndian[i + 1]);
    writeFileBytes(host.file("disc.bin"), bigEndian);
    // The file name stands without quotes, which the sheet reader must accept too.
    writeFileBytes(host.file("disc.cue"),
                   textBytes("FILE disc.bin MOTOROLA\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    // Without --output-dir the tracks land next to the sheet, in the folder the host runs in.
    const HostRun run = host.run({"rip", "disc.cue"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_EQ(littleEndian + tag("", "", "", kNoGenre), readFileBytes(host.file("01.mp3")));
}

TEST(RipCommand, AFailedTrackIsReportedAndTheOthersGoOn) {
    HostInstall host;
    const Bytes pcm = numberedPcm(9 * kSector);
    writeFileBytes(host.file("disc.bin"), pcm);
    const std::string text = "FILE disc.bin BINARY\n"
                             "TRACK 01 AUDIO\nTITLE A\nINDEX 01 00:00:00\n"
                             "TRACK 02 AUDIO\nTITLE B\nINDEX 01 00:00:03\n"
                             "TRACK 03 AUDIO\nTITLE C\nINDEX 01 00:00:06\n";
    writeFileBytes(host.file("disc.cue"), textBytes(text));
    // A folder under the name of the second track's output makes exactly that track fail.
    CreateDirectoryA(host.file("02 - B.mp3").c_str(), nullptr);

    const HostRun run = host.run({"rip", "disc.cue"});
    // One failed track makes the whole run exit with 1, though the other two are written.
    EXPECT_EQ(1u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, "02 - B.mp3 was not written")) << run.err;
    EXPECT_TRUE(contains(run.err, "1 of 3 tracks failed")) << run.err;
    // Tracks 1 and 3 are compared in full, since the failure between them must not shift where the
    // third is read from or leave its file incomplete.
    EXPECT_EQ(frames(pcm, 0, 3 * kSector) + tag("A", "", "", kNoGenre),
              readFileBytes(host.file("01 - A.mp3")));
    EXPECT_EQ(frames(pcm, 6 * kSector, 3 * kSector) + tag("C", "", "", kNoGenre),
              readFileBytes(host.file("03 - C.mp3")));
}

TEST(RipCommand, RefusesBrokenSheetsAndImagesWithAReason) {
    // An empty image means that no d.bin is written. Bytes(4 * kSector) is one sector of silence
    // at 4 bytes a frame, and four sectors in the case that starts a track at sector 5. Frames in
    // a sheet's time run from 0 to 74, so 75 is the first value out of range.
    const struct {
        const char* what;
        std::string cue;
        Bytes image;
        const char* errorPart;
    } cases[] = {
        {"frames 75", "FILE d.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n", Bytes(4 * kSector),
         "disc.cue: line 3: the time '00:00:75' is out of range"},
        {"no INDEX 01", "FILE d.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n",
         Bytes(4 * kSector), "track 1 has no INDEX 01"},
        {"missing image",
         "FILE gone.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         {},
         "cannot read gone.bin"},
        {"track past the end", "FILE d.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:05\n",
         Bytes(4 * kSector * 4), "starts at or after the end of d.bin"},
        {"MP3 image", "FILE d.bin MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", Bytes(16),
         "only BINARY, MOTOROLA, WAVE and FLAC"},
        {"FLAC type of a BIN", "FILE d.bin FLAC\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         Bytes(4 * kSector), "is of type FLAC, but it is neither a FLAC nor a WavPack file"},
        {"missing FLAC image",
         "FILE gone.flac FLAC\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         {},
         "disc.cue: cannot read gone.flac"},
        {"48 kHz WAVE", "FILE d.bin WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         WavBuilder().fmt(1, 2, 48000, 16).data(Bytes(400)).bytes(), "48000 Hz"},
    };
    for (const auto& c : cases) {
        HostInstall host;
        writeFileBytes(host.file("disc.cue"), textBytes(c.cue));
        if (!c.image.empty())
            writeFileBytes(host.file("d.bin"), c.image);
        const HostRun run = host.run({"rip", "disc.cue", "--output-dir", "out"});
        EXPECT_EQ(1u, run.exitCode) << c.what << "\n" << describeRun(run);
        EXPECT_TRUE(contains(run.err, c.errorPart))
            << c.what << ": no \"" << c.errorPart << "\" in\n"
            << run.err;
        // All of these faults must be found before the first track is begun, so the output folder
        // stays empty or is not made at all.
        EXPECT_TRUE(filesIn(host.file("out")).empty()) << c.what;
    }
}

// --- settings, inspect, synth ---

struct StoredSetting {
    const char* name;
    uint32_t value;
};

// Uses EXPECT and not ASSERT, so one wrong value does not hide the state of the others.
void expectStored(const ScratchRegistryKey& key, const std::vector<StoredSetting>& expected) {
    for (const StoredSetting& e : expected) {
        // Starts with a value that no test expects, so a failed read cannot pass as a stored 0.
        uint32_t value = 0xBAD;
        EXPECT_TRUE(key.readDword(e.name, value)) << e.name;
        EXPECT_EQ(e.value, value) << e.name;
    }
}

TEST(ConfigCommand, SetsAndShowsTheFiveValuesUnderTheHostsKey) {
    HostInstall host;
    // Stored beforehand and not named in the command, so it shows that config leaves the other
    // values alone.
    host.settings().setDword("Private", 7);
    // The names are matched without regard to case, as crc shows, and values may be given as words
    // or numbers.
    HostRun run =
        host.run({"config", "StereoMode=two-channel", "crc=on", "Copyright=1", "Original=off"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    expectStored(
        host.settings(),
        {{"StereoMode", 1}, {"CRC", 1}, {"Copyright", 1}, {"Original", 0}, {"Private", 7}});
    EXPECT_TRUE(contains(run.out, "StereoMode = 1  (two-channel stereo)")) << run.out;
    // The number is shown as stored, and anything but 0 counts as on: 7 is neither changed nor
    // refused.
    EXPECT_TRUE(contains(run.out, "Private    = 7  (on)")) << run.out;

    // CRC=off is valid and comes first. It must still not be stored, so the host has to check all
    // arguments before it writes the first.
    run = host.run({"config", "CRC=off", "Private=perhaps"});
    EXPECT_EQ(2u, run.exitCode) << describeRun(run);
    uint32_t crc = 0;
    EXPECT_TRUE(host.settings().readDword("CRC", crc));
    EXPECT_EQ(1u, crc) << "a bad argument anywhere changes nothing";
}

TEST(DialogCommands, SettingsDialogWorksOnTheHostsKey) {
    HostInstall host;
    // An uncommon value for "on": Cancel must leave it, and OK must turn it into 1.
    host.settings().setDword("CRC", 5);
    std::string caption;
    // The helper closes the dialog with the given button and hands back its caption. An empty
    // caption would mean that the run ended without showing a dialog.
    HostRun run = host.runClosingDialog({"settings"}, IDCANCEL, &caption);
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_FALSE(caption.empty()) << "no dialog was seen";
    EXPECT_TRUE(contains(run.out, "Nothing saved")) << run.out;
    // StereoMode was absent before, so a dialog that stored its defaults on Cancel would be caught
    // by it.
    EXPECT_FALSE(host.settings().exists("StereoMode")) << "Cancel writes nothing";

    run = host.runClosingDialog({"settings"}, IDOK);
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(
        contains(run.out, "Settings saved under HKEY_CURRENT_USER\\" + host.settings().path()))
        << run.out;
    // OK stores all five as 0 or 1, starting from what the key held.
    expectStored(
        host.settings(),
        {{"StereoMode", 0}, {"Copyright", 0}, {"CRC", 1}, {"Original", 0}, {"Private", 0}});
}

TEST(DialogCommands, AboutDialogOpensAndCloses) {
    HostInstall host;
    std::string caption;
    const HostRun run = host.runClosingDialog({"about"}, IDOK, &caption);
    EXPECT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(caption, "BladeEnc MP3 PlugIn")) << caption;
}

// Three MPEG-1 Layer III frames, 128 kbit/s, 44100 Hz, joint stereo, original.
Bytes threeFrames() {
    Bytes bytes;
    for (int i = 0; i < 3; ++i) {
        // The length of such a frame without padding: 144 * 128000 / 44100 = 417.96, rounded down.
        // The header must agree with it, because a reader finds the next frame by that sum.
        Bytes frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frame[3] = 0x44;
        bytes = bytes + frame;
    }
    return bytes;
}

TEST(InspectCommand, ShowsHeaderFieldsDurationAndTag) {
    HostInstall host;
    writeFileBytes(host.file("a.mp3"), threeFrames() + tag("Title X", "Artist Y", "Album Z", 17));
    const HostRun run = host.run({"inspect", "a.mp3"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    // Three frames of 1152 samples are 3456, and at 44100 Hz that is 0.078 seconds, shown as 0.08.
    // The tag's 128 bytes must be told from audio, or they would be reported as a problem.
    for (const char* part :
         {"Frames:       3", "MPEG-1 Layer III", "44100 Hz", "128 kbit/s", "joint stereo",
          "CRC:          no", "Original:     yes", "Copyright:    no", "0.08 s (3456 samples",
          "Title:      Title X", "Artist:     Artist Y", "Album:      Album Z",
          "Genre:      17 (Rock)", "Problem:      none"})
        EXPECT_TRUE(contains(run.out, part)) << "no \"" << part << "\" in\n" << run.out;

    Bytes cut = threeFrames();
    // The first frame is complete and the second, from byte 417, would need to reach 834. The
    // report still goes to the standard output, and the exit code says that the file has a fault.
    cut.resize(600);
    writeFileBytes(host.file("b.mp3"), cut);
    const HostRun bad = host.run({"inspect", "b.mp3"});
    EXPECT_EQ(1u, bad.exitCode) << describeRun(bad);
    EXPECT_TRUE(contains(bad.out, "Problem:      frame at byte 417 is cut short")) << bad.out;
}

TEST(SynthCommand, WritesStereoCdAudioWithADifferentToneInEachChannel) {
    HostInstall host;
    const HostRun run = host.run({"synth", "tone.wav", "--seconds", "0.5"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    const Bytes file = readFileBytes(host.file("tone.wav"));
    WavInfo info;
    ASSERT_TRUE(parseWav(file.data(), file.size(), info).ok);
    EXPECT_TRUE(info.isCdAudio());
    // Half a second is 22050 frames of 4 bytes.
    EXPECT_EQ(22050u * 4, info.dataBytes);
    // Sign changes per channel: 440 Hz gives about 440, 660 Hz about 660 in 0.5 s.
    int crossings[2] = {0, 0};
    for (int channel = 0; channel < 2; ++channel) {
        int16_t previous = 0;
        // The samples of the channels alternate, 2 bytes each, so a channel starts 2 bytes after
        // the other and recurs every 4. dataOffset keeps the header out of the count.
        for (size_t i = info.dataOffset + 2 * channel; i + 1 < file.size(); i += 4) {
            const auto sample = static_cast<int16_t>(file[i] | file[i + 1] << 8);
            // Adds 1 when the sign differs from the sample before. Zero counts as positive, so a
            // wave that touches zero on its way is counted once.
            crossings[channel] += (sample < 0) != (previous < 0);
            previous = sample;
        }
    }
    // A tone crosses zero twice a cycle, so 440 Hz gives 440 * 0.5 * 2 = 440. The margin of 10
    // allows for the start and end of the tone and is far too narrow for the channels to be
    // exchanged unnoticed.
    EXPECT_NEAR(440, crossings[0], 10);
    EXPECT_NEAR(660, crossings[1], 10);
}

} // namespace
