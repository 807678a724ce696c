// FLAC and WavPack images ripped by vantrel-host.exe through the echoing
// encoder double, compared byte for byte with the regions of the numbered
// PCM they were made from: named by a sheet beside them (one file a disc or
// one a track, as WAVE or FLAC), one after another and in workers; damage in
// one track fails that track alone, saying where, and replaces nothing.
#include "host/expected_output.h"
#include "host/host_install.h"
#include "support/image_fixtures.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

namespace {

const char* const kOutputs[3] = {"01 - One.mp3", "02.mp3", "03 - Three.mp3"};
const char* const kTitles[3] = {"One", "", "Three"};

// What the echoing double writes for track t of the fixture disc.
Bytes expectedTrack(size_t t, const std::string& album = "Album") {
    static const Bytes disc = numberedPcm(kFixtureDiscFrames, kFixtureDiscSeed);
    return frames(disc, kFixtureTrackStarts[t], fixtureTrackEnd(t) - kFixtureTrackStarts[t]) +
           tag(kTitles[t], "The Band", album, kGenreRock);
}

// The fixture disc's sheet with its FILE line replaced by `files`.
std::string sheetNaming(const std::string& fileLine) {
    std::string sheet = kFixtureDiscSheet;
    const std::string original = "FILE \"disc.wav\" WAVE\n";
    sheet.replace(sheet.find(original), original.size(), fileLine);
    return sheet;
}

// One file a track, each starting at its INDEX 01.
std::string sheetOfTrackFiles(const std::string& type) {
    std::string sheet = "REM GENRE Rock\nPERFORMER \"The Band\"\nTITLE \"Album\"\n";
    for (size_t t = 0; t < 3; ++t) {
        sheet += "FILE \"track" + std::to_string(t + 1) + ".flac\" " + type + "\n";
        sheet += "  TRACK 0" + std::to_string(t + 1) + " AUDIO\n";
        if (*kTitles[t] != '\0')
            sheet += "    TITLE \"" + std::string(kTitles[t]) + "\"\n";
        sheet += "    INDEX 01 00:00:00\n";
    }
    return sheet;
}

void copyFixture(const HostInstall& host, const std::string& name, const std::string& as = "") {
    writeFileBytes(host.file(as.empty() ? name : as), readFileBytes(imageFixturePath(name)));
}

HostRun rip(const HostInstall& host, const std::string& jobs) {
    return host.run({"rip", "disc.cue", "--output-dir", "out", "-j", jobs});
}

TEST(ImageRip, EveryTrackExactFromFlacAndWavPackImagesNamedBySheets) {
    const struct {
        const char* what;
        std::vector<std::string> images; // fixtures copied beside the sheet
        std::string sheet;
    } cases[] = {
        {"FLAC named WAVE", {"block.flac"}, sheetNaming("FILE \"block.flac\" WAVE\n")},
        {"FLAC as type FLAC, no seek table",
         {"noseek.flac"},
         sheetNaming("FILE \"noseek.flac\" FLAC\n")},
        {"FLAC under a .wav name", {"block.flac"}, sheetNaming("FILE \"disc.wav\" WAVE\n")},
        {"WavPack", {"disc.wv"}, sheetNaming("FILE \"disc.wv\" WAVE\n")},
        {"one FLAC file a track",
         {"track1.flac", "track2.flac", "track3.flac"},
         sheetOfTrackFiles("WAVE")},
    };
    for (const auto& c : cases) {
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string(c.what) + ", -j " + jobs);
            HostInstall host;
            for (const std::string& image : c.images)
                copyFixture(host, image);
            if (std::string(c.what) == "FLAC under a .wav name")
                copyFixture(host, "block.flac", "disc.wav");
            writeFileBytes(host.file("disc.cue"), textBytes(c.sheet));
            const HostRun run = rip(host, jobs);
            ASSERT_EQ(0u, run.exitCode) << describeRun(run);
            EXPECT_EQ("", run.err);
            for (size_t t = 0; t < 3; ++t)
                EXPECT_TRUE(expectedTrack(t) ==
                            readFileBytes(host.file("out\\" + std::string(kOutputs[t]))))
                    << kOutputs[t];
        }
    }
}

// Track 3 fails, saying where, and the file already at its name stays as it
// was; tracks 1 and 2 are exact.
TEST(ImageRip, DamageFailsTheTrackItIsInAndReplacesNothing) {
    const Bytes earlier = textBytes("an earlier rip");
    for (const char* image : {"block.flac", "disc.wv"}) {
        for (void (*damage)(Bytes&) : {flipLateByte, cutLate}) {
            for (const char* jobs : {"1", "3"}) {
                SCOPED_TRACE(std::string(image) + ", -j " + jobs);
                HostInstall host;
                Bytes bytes = readFileBytes(imageFixturePath(image));
                damage(bytes);
                writeFileBytes(host.file(image), bytes);
                writeFileBytes(
                    host.file("disc.cue"),
                    textBytes(sheetNaming("FILE \"" + std::string(image) + "\" WAVE\n")));
                CreateDirectoryA(host.file("out").c_str(), nullptr);
                writeFileBytes(host.file("out\\03 - Three.mp3"), earlier);
                const HostRun run =
                    host.run({"rip", "disc.cue", "--output-dir", "out", "-j", jobs, "--overwrite"});
                EXPECT_EQ(1u, run.exitCode) << describeRun(run);
                EXPECT_TRUE(contains(run.err, std::string(image) + " cannot be decoded at sample "))
                    << run.err;
                EXPECT_TRUE(contains(run.err, "1 of 3 tracks failed")) << run.err;
                for (size_t t = 0; t < 2; ++t)
                    EXPECT_TRUE(expectedTrack(t) ==
                                readFileBytes(host.file("out\\" + std::string(kOutputs[t]))))
                        << kOutputs[t];
                EXPECT_EQ(earlier, readFileBytes(host.file("out\\03 - Three.mp3")));
                EXPECT_EQ((std::vector<std::string>{"01 - One.mp3", "02.mp3", "03 - Three.mp3",
                                                    "disc.vantrel.log"}),
                          filesIn(host.file("out")))
                    << "no temporary is left behind";
            }
        }
    }
}

} // namespace

struct ExpectedTrack {
    const char* output;
    const char* title;
    const char* artist;
};

// `rip IMAGE`: the sheet the file keeps, its texts filled from the file's tags
// where the sheet has none (the tags' own picks set out in image_fixtures.h).
TEST(ImageRip, AnImageRipsByTheSheetItKeepsTaggedFromTheFile) {
    const struct {
        const char* image;
        const char* album;
        uint8_t genre;
        ExpectedTrack tracks[3];
        const char* note;
    } cases[] = {
        {"block.flac",
         "Block Album",
         kNoGenre,
         {{"01 - First.mp3", "First", "Block Band"},
          {"02.mp3", "", "Guest"},
          {"03 - Third.mp3", "Third", "Block Band"}},
         "note: the tracks of block.flac are those of its CUESHEET block"},
        {"tagged.flac",
         "Album",
         kGenreRock,
         {{"01 - One.mp3", "One", "The Band"},
          {"02 - Two From Tags.mp3", "Two From Tags", "The Band"},
          {"03 - Three.mp3", "Three", "The Band"}},
         "note: the tracks of tagged.flac are those of the cue sheet kept in its tags"},
        {"disc.wv",
         "Album",
         kGenreRock,
         {{"01 - One.mp3", "One", "The Band"},
          {"02 - Two From APE.mp3", "Two From APE", "The Band"},
          {"03 - Three.mp3", "Three", "The Band"}},
         "note: the tracks of disc.wv are those of the cue sheet kept in its tags"},
    };
    static const Bytes disc = numberedPcm(kFixtureDiscFrames, kFixtureDiscSeed);
    for (const auto& c : cases) {
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string(c.image) + ", -j " + jobs);
            HostInstall host;
            copyFixture(host, c.image);
            const HostRun run = host.run({"rip", c.image, "--output-dir", "out", "-j", jobs});
            ASSERT_EQ(0u, run.exitCode) << describeRun(run);
            EXPECT_TRUE(contains(run.out, c.note)) << run.out;
            std::vector<std::string> outputs;
            for (size_t t = 0; t < 3; ++t) {
                const ExpectedTrack& track = c.tracks[t];
                const uint64_t first = kFixtureTrackStarts[t];
                EXPECT_TRUE(frames(disc, first, fixtureTrackEnd(t) - first) +
                                tag(track.title, track.artist, c.album, c.genre) ==
                            readFileBytes(host.file("out\\" + std::string(track.output))))
                    << track.output;
                outputs.push_back(track.output);
            }
            // The rip's log, named for the image.
            const std::string image = c.image;
            outputs.push_back(image.substr(0, image.find('.')) + ".vantrel.log");
            std::sort(outputs.begin(), outputs.end());
            EXPECT_EQ(outputs, filesIn(host.file("out")));
        }
    }
}

// A file that keeps no sheet is one track, with its own title and artist; an
// output that would be the image itself (under any name) is refused first.
TEST(ImageRip, AFileWithoutASheetIsOneTrackAndNeverItsOwnOutput) {
    HostInstall host;
    copyFixture(host, "plain.flac");
    HostRun run = host.run({"rip", "plain.flac", "--output-dir", "out"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.out, "note: plain.flac keeps no cue sheet: it is ripped as one track"))
        << run.out;
    EXPECT_EQ(numberedPcm(44100, 5) + tag("Only", "Solo", "", kNoGenre),
              readFileBytes(host.file("out\\01 - Only.mp3")));

    copyFixture(host, "plain.flac", "01 - Only.mp3");
    const Bytes image = readFileBytes(host.file("01 - Only.mp3"));
    run = host.run({"rip", "01 - Only.mp3", "--overwrite"});
    EXPECT_EQ(2u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, "is the input")) << run.err;
    EXPECT_EQ(image, readFileBytes(host.file("01 - Only.mp3")));
}

// --name: the fields from the sheet and the tags that fill it, folders made
// below the output folder, in one process and in workers alike.
TEST(ImageRip, NamesFromATemplateInFoldersOfTheirOwn) {
    const struct {
        const char* name;
        std::vector<std::string> folders; // below out, one inside the other
        std::vector<std::string> files;   // in the last of them
    } cases[] = {
        {"%artist%/%album%/%track% - %title%",
         {"The Band", "Album"},
         {"01 - One.mp3", "02 - Two From Tags.mp3", "03 - Three.mp3"}},
        {"%year% - %genre%/%disc%-%track%", {"1999 - Rock"}, {"2-01.mp3", "2-02.mp3", "2-03.mp3"}},
    };
    static const Bytes disc = numberedPcm(kFixtureDiscFrames, kFixtureDiscSeed);
    const char* const titles[3] = {"One", "Two From Tags", "Three"};
    for (const auto& c : cases) {
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string(c.name) + ", -j " + jobs);
            HostInstall host;
            copyFixture(host, "tagged.flac");
            const HostRun run = host.run(
                {"rip", "tagged.flac", "--output-dir", "out", "--name", c.name, "-j", jobs});
            ASSERT_EQ(0u, run.exitCode) << describeRun(run);
            std::string folder = host.file("out");
            for (const std::string& below : c.folders) {
                EXPECT_EQ(std::vector<std::string>{below}, filesIn(folder));
                folder += "\\" + below;
            }
            // The rip's log beside the first track.
            std::vector<std::string> files = c.files;
            files.push_back("tagged.vantrel.log");
            ASSERT_EQ(files, filesIn(folder));
            for (size_t t = 0; t < 3; ++t) {
                const uint64_t first = kFixtureTrackStarts[t];
                EXPECT_TRUE(frames(disc, first, fixtureTrackEnd(t) - first) +
                                tag(titles[t], "The Band", "Album", kGenreRock) ==
                            readFileBytes(folder + "\\" + c.files[t]))
                    << c.files[t];
            }
        }
    }
}

// Two tracks that a template maps to one file, or a template that cannot
// be: a usage error before anything is written.
TEST(ImageRip, ATemplateThatCannotTellTheTracksApartIsRefused) {
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"%album%", "rip: track 1 and track 2 would both be written to "},
        {"%ARTIST%/%Album%", "rip: track 1 and track 2 would both be written to "},
        {"%artst%/%track%", "rip: --name %artst%/%track%: the template has no field %artst%"},
        {"../%track%", "rip: --name ../%track%: the template's folder \"..\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostInstall host;
        copyFixture(host, "tagged.flac");
        const HostRun run =
            host.run({"rip", "tagged.flac", "--output-dir", "out", "--name", c.name});
        EXPECT_EQ(2u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.err, c.error)) << run.err;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(host.file("out").c_str()))
            << "nothing written, not even the output folder";
    }
}

// A sheet kept in the ANSI code page (wavpack keeps a sheet's bytes as they
// were) beside tags in UTF-8: each text read in its own encoding.
TEST(ImageRip, AnAnsiSheetAndUtf8TagsEachReadAsWhatTheyAre) {
    HostInstall host;
    copyFixture(host, "ansi.wv");
    const HostRun run = host.run({"rip", "ansi.wv", "--output-dir", "out"});
    ASSERT_EQ(0u, run.exitCode) << describeRun(run);
    EXPECT_EQ((std::vector<std::string>{"01 - Caf\xC3\xA9.mp3", "ansi.vantrel.log"}),
              filesIn(host.file("out")));
    EXPECT_EQ(numberedPcm(44100, 5) + tag("Caf\xE9", "",
                                          "\xDC"
                                          "ber",
                                          kNoGenre),
              readFileBytes(host.file("out\\01 - Caf\xC3\xA9.mp3")));
}

// Audio the plug-in does not take, named by a sheet or ripped itself: refused
// with what it is and how to convert it, before anything is written.
TEST(ImageRip, AnImageOfAnotherShapeIsRefusedSayingHowToConvertIt) {
    const struct {
        const char* image;
        const char* error;
        const char* hint;
    } cases[] = {
        {"bits24.flac", "bits24.flac is FLAC of 24-bit stereo at 44100 Hz", "Convert it first"},
        {"mono.flac", "mono.flac is FLAC of 16-bit mono at 44100 Hz", "Convert it first"},
        {"rate48.flac", "rate48.flac is FLAC of 16-bit stereo at 48000 Hz", "Convert it first"},
        {"lossy.wv", "lossy.wv is lossy WavPack", "Put the correction file beside it"},
    };
    for (const auto& c : cases) {
        for (const bool bySheet : {true, false}) {
            SCOPED_TRACE(std::string(c.image) + (bySheet ? " by a sheet" : ""));
            HostInstall host;
            copyFixture(host, c.image);
            writeFileBytes(host.file("disc.cue"),
                           textBytes("FILE \"" + std::string(c.image) +
                                     "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"));
            const HostRun run =
                host.run({"rip", bySheet ? "disc.cue" : c.image, "--output-dir", "out"});
            EXPECT_EQ(1u, run.exitCode) << describeRun(run);
            EXPECT_TRUE(contains(run.err, c.error)) << run.err;
            EXPECT_TRUE(contains(run.err, c.hint)) << run.err;
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(host.file("out").c_str()));
        }
    }
}

// Several discs in one run, all their tracks in one pool of workers: each
// file in the folders its texts give, byte for byte as when its disc is
// ripped alone; two discs that a template maps to the same names are
// refused before anything is written.
TEST(ImageRip, SeveralDiscsInOneRun) {
    const std::string name = "%artist%/%album%/%track% - %title%";
    const std::vector<std::string> images = {"block.flac", "tagged.flac", "plain.flac"};
    const std::vector<std::string> outputs = {
        "Block Band\\Block Album\\01 - First.mp3", "Guest\\Block Album\\02.mp3",
        "Block Band\\Block Album\\03 - Third.mp3", "The Band\\Album\\01 - One.mp3",
        "The Band\\Album\\02 - Two From Tags.mp3", "The Band\\Album\\03 - Three.mp3",
        "Solo\\Unknown Album\\01 - Only.mp3"};
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        HostInstall host;
        for (const std::string& image : images)
            copyFixture(host, image);
        for (const std::string& image : images) {
            const HostRun alone =
                host.run({"rip", image, "--output-dir", "alone", "--name", name, "-j", "1"});
            ASSERT_EQ(0u, alone.exitCode) << describeRun(alone);
        }
        const HostRun run = host.run({"rip", images[0], images[1], images[2], "--output-dir", "out",
                                      "--name", name, "-j", jobs});
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.out, "Ripping 7 tracks of 3 discs")) << run.out;
        EXPECT_EQ((std::vector<std::string>{"Block Band", "Guest", "Solo", "The Band"}),
                  filesIn(host.file("out")));
        for (const std::string& output : outputs) {
            const Bytes written = readFileBytes(host.file("out\\" + output));
            EXPECT_FALSE(written.empty()) << output;
            EXPECT_TRUE(written == readFileBytes(host.file("alone\\" + output))) << output;
        }
    }

    HostInstall host;
    copyFixture(host, "tagged.flac");
    copyFixture(host, "disc.wv");
    const HostRun run =
        host.run({"rip", "tagged.flac", "disc.wv", "--output-dir", "out", "--name", name});
    EXPECT_EQ(2u, run.exitCode) << describeRun(run);
    EXPECT_TRUE(contains(run.err, "rip: track 1 of tagged.flac and track 1 of disc.wv would both "
                                  "be written to out\\The Band\\Album\\01 - One.mp3"))
        << run.err;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(host.file("out").c_str()));
}

// A disc of the run that cannot be read is said so; the others are ripped.
TEST(ImageRip, ADiscThatCannotBeReadLeavesTheOthersToBeRipped) {
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        HostInstall host;
        copyFixture(host, "plain.flac");
        copyFixture(host, "mono.flac");
        const HostRun run =
            host.run({"rip", "mono.flac", "plain.flac", "--output-dir", "out", "-j", jobs});
        EXPECT_EQ(1u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.err, "mono.flac is FLAC of 16-bit mono")) << run.err;
        EXPECT_TRUE(contains(run.err, "1 of 2 discs could not be read")) << run.err;
        EXPECT_EQ(numberedPcm(44100, 5) + tag("Only", "Solo", "", kNoGenre),
                  readFileBytes(host.file("out\\01 - Only.mp3")));
    }
}

namespace {

// The fixture disc's sheet naming `file`, under another album title.
std::string sheetOfAlbum(const std::string& file, const std::string& album) {
    std::string sheet = sheetNaming("FILE \"" + file + "\" WAVE\n");
    const std::string title = "TITLE \"Album\"";
    return sheet.replace(sheet.find(title), title.size(), "TITLE \"" + album + "\"");
}

// Where `part` first stands in `text`, for the order of what was printed.
size_t where(const std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    EXPECT_NE(std::string::npos, at) << "no \"" << part << "\" in:\n" << text;
    return at;
}

} // namespace

// --recurse below a folder as a collection lies: a sheet and the image it
// names (or the image beside a sheet of its name) one disc, an image that
// keeps its sheet a disc, one that keeps none or cannot be read not; links
// back up and across, a folder named twice, and the output folder inside,
// holding a disc of its own, all passed over. verify --recurse finds the
// same discs.
TEST(ImageRip, RecurseFindsEveryDiscBelowAFolderOnce) {
    HostInstall host;
    for (const char* folder : {"lib", "lib\\A", "lib\\B", "lib\\C", "lib\\out"})
        ASSERT_TRUE(CreateDirectoryA(host.file(folder).c_str(), nullptr)) << folder;
    copyFixture(host, "block.flac", "lib\\A\\block.flac"); // keeps a sheet too
    writeFileBytes(host.file("lib\\A\\disc.cue"), textBytes(sheetOfAlbum("block.flac", "Album A")));
    copyFixture(host, "tagged.flac", "lib\\B\\tagged.flac");
    copyFixture(host, "plain.flac", "lib\\B\\plain.flac");
    copyFixture(host, "mono.flac", "lib\\B\\mono.flac");
    // A WAV image beside the WavPack copy made of it, which keeps the sheet too.
    copyFixture(host, "disc.wav", "lib\\C\\Album.wav");
    copyFixture(host, "disc.wv", "lib\\C\\Album.wv");
    writeFileBytes(host.file("lib\\C\\Album.cue"), textBytes(sheetOfAlbum("Album.wav", "Album C")));
    copyFixture(host, "tagged.flac", "lib\\out\\tagged.flac");
    const SymbolicLink up("..", host.file("lib\\B\\up"));
    const SymbolicLink across("../C", host.file("lib\\B\\across"));
    ASSERT_TRUE(up.made() && across.made());

    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const HostRun run =
            host.run({"rip", "--recurse", "lib", "lib\\A", "--output-dir", "lib\\out", "--name",
                      "%album%/%track% - %title%", "-j", jobs, "--force"});
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.out, "Ripping 9 tracks of 3 discs")) << run.out;
        EXPECT_TRUE(contains(run.out, "note: the output folder lib\\out is not searched"))
            << run.out;
        EXPECT_TRUE(contains(run.out, "note: lib\\A is not searched again")) << run.out;
        EXPECT_TRUE(contains(run.err, "warning: lib\\B\\mono.flac is FLAC of 16-bit mono"))
            << run.err;
        EXPECT_LT(where(run.out, "Album A\\03 - Three.mp3: "), where(run.out, "Album\\01 - One"));
        EXPECT_LT(where(run.out, "Album\\03 - Three.mp3: "), where(run.out, "Album C\\01 - One"));
        EXPECT_EQ((std::vector<std::string>{"Album", "Album A", "Album C", "tagged.flac"}),
                  filesIn(host.file("lib\\out")));
        // Each disc's log beside its tracks.
        EXPECT_EQ((std::vector<std::string>{"01 - One.mp3", "02 - Two From Tags.mp3",
                                            "03 - Three.mp3", "tagged.vantrel.log"}),
                  filesIn(host.file("lib\\out\\Album")));
        for (const char* album : {"Album A", "Album C"}) {
            const std::string folder = host.file("lib\\out\\" + std::string(album));
            std::vector<std::string> files(kOutputs, kOutputs + 3);
            files.push_back(album == std::string("Album A") ? "disc.vantrel.log"
                                                            : "Album.vantrel.log");
            ASSERT_EQ(files, filesIn(folder));
            for (size_t t = 0; t < 3; ++t)
                EXPECT_TRUE(expectedTrack(t, album) == readFileBytes(folder + "\\" + kOutputs[t]))
                    << album << "\\" << kOutputs[t];
        }
    }

    // The output folder is nothing to verify: searched like any other.
    const HostRun verified = host.run({"verify", "--recurse", "lib", "-j", "1"});
    EXPECT_EQ(0u, verified.exitCode) << describeRun(verified);
    const std::vector<std::string> found = {"lib\\A\\disc.cue", "lib\\B\\tagged.flac",
                                            "lib\\C\\Album.cue", "lib\\out\\tagged.flac"};
    for (size_t d = 1; d < found.size(); ++d)
        EXPECT_LT(where(verified.out, "Verifying 3 tracks of " + found[d - 1] + "\r\n"),
                  where(verified.out, "Verifying 3 tracks of " + found[d] + "\r\n"))
            << found[d] << " in the search's order";
    EXPECT_EQ(4u, occurrences(verified.out, "Verifying "));

    // A folder without --recurse, and one that holds no disc (only MP3s).
    const struct {
        std::vector<std::string> args;
        const char* error;
    } refusals[] = {
        {{"rip", "lib"}, "rip: lib is a folder; --recurse takes every disc in it and beneath it"},
        {{"verify", "lib"}, "verify: lib is a folder; --recurse takes every disc"},
        {{"rip", "--recurse", "lib\\out\\Album", "--output-dir", "elsewhere"},
         "rip: no disc in lib\\out\\Album or beneath: no cue sheet, nor a FLAC or WavPack image "
         "that keeps one"},
    };
    for (const auto& c : refusals) {
        const HostRun run = host.run(c.args);
        EXPECT_EQ(1u, run.exitCode) << describeRun(run);
        EXPECT_TRUE(contains(run.err, c.error)) << run.err;
    }
    EXPECT_FALSE(fileExists(host.file("elsewhere")));
}

namespace {

// verify's lines for each track: its length and checksums.
std::vector<std::string> trackLines(const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = out.find("\nTrack "); at != std::string::npos;
         at = out.find("\nTrack ", at + 1))
        lines.push_back(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
    return lines;
}

} // namespace

// verify IMAGE, as rip takes it: the same tracks, checksums and disc IDs as
// the WAV image the images were made from.
TEST(ImageVerify, AnImageIsProvedAsTheWavImageItWasMadeFrom) {
    HostInstall host;
    copyFixture(host, "disc.wav");
    copyFixture(host, "disc.cue");
    const HostRun wav = host.run({"verify", "disc.cue"});
    ASSERT_EQ(0u, wav.exitCode) << describeRun(wav);
    const std::vector<std::string> expected = trackLines(wav.out);
    ASSERT_EQ(3u, expected.size()) << wav.out;
    const size_t idsAt = where(wav.out, "AccurateRip ID ");
    const std::string ids = wav.out.substr(idsAt, wav.out.find('\n', idsAt) - idsAt);
    // And a sheet naming a FLAC file as FLAC: its length is the decoded audio's.
    copyFixture(host, "noseek.flac");
    writeFileBytes(host.file("flac.cue"), textBytes(sheetNaming("FILE \"noseek.flac\" FLAC\n")));
    for (const char* image : {"block.flac", "tagged.flac", "disc.wv", "flac.cue"}) {
        SCOPED_TRACE(image);
        if (std::string(image) != "flac.cue")
            copyFixture(host, image);
        const HostRun run = host.run({"verify", image});
        ASSERT_EQ(0u, run.exitCode) << describeRun(run);
        EXPECT_EQ(expected, trackLines(run.out));
        EXPECT_TRUE(contains(run.out, ids)) << run.out;
    }
}

// A FLAC file whose audio does not match the MD5 signature it keeps, ripped
// whole as one track of a sheet: that track fails, naming the file and its
// end, and replaces nothing; the others are exact.
TEST(ImageRip, AFileThatFailsItsSignatureFailsItsTrackAlone) {
    const Bytes earlier = textBytes("an earlier rip");
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        HostInstall host;
        for (const char* track : {"track1.flac", "track2.flac", "track3.flac"})
            copyFixture(host, track);
        Bytes bytes = readFileBytes(host.file("track2.flac"));
        bytes[4 + 4 + 18] ^= 1; // STREAMINFO's MD5, after the signature and the block header
        writeFileBytes(host.file("track2.flac"), bytes);
        writeFileBytes(host.file("disc.cue"), textBytes(sheetOfTrackFiles("WAVE")));
        CreateDirectoryA(host.file("out").c_str(), nullptr);
        writeFileBytes(host.file("out\\02.mp3"), earlier);
        const HostRun run =
            host.run({"rip", "disc.cue", "--output-dir", "out", "-j", jobs, "--overwrite"});
        EXPECT_EQ(1u, run.exitCode) << describeRun(run);
        const uint64_t frames = kFixtureTrackStarts[2] - kFixtureTrackStarts[1];
        EXPECT_TRUE(contains(run.err, "track2.flac cannot be decoded at sample " +
                                          std::to_string(frames) + " (0:02.5"))
            << run.err;
        EXPECT_TRUE(contains(run.err, "does not match the MD5 signature")) << run.err;
        EXPECT_TRUE(contains(run.err, "1 of 3 tracks failed")) << run.err;
        for (const size_t t : {0, 2})
            EXPECT_TRUE(expectedTrack(t) ==
                        readFileBytes(host.file("out\\" + std::string(kOutputs[t]))))
                << kOutputs[t];
        EXPECT_EQ(earlier, readFileBytes(host.file("out\\02.mp3")));
        std::vector<std::string> files(kOutputs, kOutputs + 3);
        files.push_back("disc.vantrel.log");
        EXPECT_EQ(files, filesIn(host.file("out"))) << "no temporary is left behind";
    }
}
