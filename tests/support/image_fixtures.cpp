/*
 * Writes the WAV files, cue sheets and command list from which the FLAC and WavPack test images
 * are made. The commands are not run here: recipe.txt carries them to whatever encodes the images,
 * and imageFixturePath finds the results through an environment variable. disc.wav and the three
 * track files come from the same numbered samples, so a track read from an image can be compared
 * with its range of the disc. Two small helpers damage a file's bytes near its end.
 */
#include "support/image_fixtures.h"

#include "support/environment.h"
#include "support/scratch_folder.h"
#include "support/wav_builder.h"

#include <cstdio>

// Track 2 has no TITLE, and the recipe gives some images one in their tags. Its INDEX 00 comes
// before its INDEX 01, which leaves a pregap of 37 sectors.
const char* const kFixtureDiscSheet = "REM GENRE Rock\n"
                                      "REM DATE 1999\n"
                                      "PERFORMER \"The Band\"\n"
                                      "TITLE \"Album\"\n"
                                      "FILE \"disc.wav\" WAVE\n"
                                      "  TRACK 01 AUDIO\n"
                                      "    TITLE \"One\"\n"
                                      "    INDEX 01 00:00:00\n"
                                      "  TRACK 02 AUDIO\n"
                                      "    INDEX 00 00:02:00\n"
                                      "    INDEX 01 00:02:37\n"
                                      "  TRACK 03 AUDIO\n"
                                      "    TITLE \"Three\"\n"
                                      "    INDEX 01 00:05:00\n";
// These must agree with the INDEX 01 times in the sheet above. At 75 sectors a second and 588
// frames a sector, 00:02:37 is sector 187, or frame 109956, and 00:05:00 is frame 220500.
const uint64_t kFixtureTrackStarts[3] = {0, (2 * kSectorsPerSecond + 37) * kFramesPerSector,
                                         5 * kCdSampleRate};

uint64_t fixtureTrackEnd(size_t t) {
    // A track runs to the next one's INDEX 01, so the pregap of track 2 belongs to track 1. The
    // last track runs to the end of the disc.
    return t + 1 < 3 ? kFixtureTrackStarts[t + 1] : kFixtureDiscFrames;
}

void flipLateByte(std::vector<uint8_t>& bytes) {
    // Flips one bit and keeps the length: of 1000 bytes, byte 900 changes. The bytes must not be
    // empty.
    bytes[bytes.size() * 9 / 10] ^= 0x10;
}

void cutLate(std::vector<uint8_t>& bytes) {
    // Keeps the first 85 percent, so 1000 bytes become 850.
    bytes.resize(bytes.size() * 85 / 100);
}

namespace {

using Command = std::vector<std::string>;

// The images, made in the folder from the sources; each word a tag or file.
const std::vector<Command>& recipe() {
    // The order matters, since metaflac edits the tagged.flac that the command before it makes.
    // File names are relative, so the commands have to run in the folder of the sources. The album
    // "Über" is split in two literals because the b and e after \x9C would otherwise be read as
    // more hex digits.
    static const std::vector<Command> commands = {
        {"flac", "--silent", "--force", "-o", "block.flac", "--cuesheet=disc.cue", "-T",
         "ALBUMARTIST=Block Band", "-T", "ARTIST=Someone", "-T", "ALBUM=Block Album", "-T",
         "TITLE[1]=First", "-T", "CUE_TRACK3_TITLE=Third", "-T", "ARTIST[2]=Guest", "disc.wav"},
        {"flac",
         "--silent",
         "--force",
         "-o",
         "tagged.flac",
         "-T",
         "ARTIST=Tag Artist",
         "-T",
         "ALBUM=Tag Album",
         "-T",
         "GENRE=Jazz",
         "-T",
         "DATE=2001",
         "-T",
         "DISCNUMBER=2",
         "-T",
         "CUE_TRACK02_TITLE=Two From Tags",
         "-T",
         "TITLE[3]=Not Three",
         "disc.wav"},
        {"metaflac", "--set-tag-from-file=CUESHEET=disc.cue", "tagged.flac"},
        {"flac", "--silent", "--force", "--no-seektable", "-o", "noseek.flac", "disc.wav"},
        {"flac", "--silent", "--force", "-o", "plain.flac", "-T", "TITLE=Only", "-T", "ARTIST=Solo",
         "single.wav"},
        {"flac", "--silent", "--force", "-o", "bits24.flac", "bits24.wav"},
        {"flac", "--silent", "--force", "-o", "mono.flac", "mono.wav"},
        {"flac", "--silent", "--force", "-o", "rate48.flac", "rate48.wav"},
        {"wavpack", "-q", "-y", "-m", "-w", "Cuesheet=@disc.cue", "-w", "Artist=WV Artist", "-w",
         "Album=WV Album", "-w", "Year=2002", "-w", "Title[2]=Two From APE", "disc.wav", "-o",
         "disc.wv"},
        {"wavpack", "-q", "-y", "-m", "-b256", "-c", "disc.wav", "-o", "hybrid.wv"},
        {"wavpack", "-q", "-y", "-m", "-b256", "disc.wav", "-o", "lossy.wv"},
        {"wavpack", "-q", "-y", "single.wav", "-o", "single.wv"},
        {"wavpack", "-q", "-y", "-w", "Cuesheet=@ansi.cue", "-w",
         "Album=\xC3\x9C"
         "ber",
         "single.wav", "-o", "ansi.wv"},
        {"flac", "--silent", "--force", "-o", "track1.flac", "track1.wav"},
        {"flac", "--silent", "--force", "-o", "track2.flac", "track2.wav"},
        {"flac", "--silent", "--force", "-o", "track3.flac", "track3.wav"},
    };
    return commands;
}

std::vector<uint8_t> wavOf(uint16_t channels, uint32_t rate, uint16_t bits, uint64_t frames,
                           uint16_t seed) {
    // Numbered 16-bit samples, as many bytes as the shape needs.
    const size_t bytes = static_cast<size_t>(frames) * channels * (bits / 8);
    // Numbered samples come in units of 4 bytes, so the count is rounded up and the surplus cut
    // off: one mono 16-bit frame needs 2 bytes, taken from one unit. For 24 bits the same bytes
    // are simply read three at a time.
    std::vector<uint8_t> pcm = numberedPcm((bytes + 3) / 4, seed);
    pcm.resize(bytes);
    return WavBuilder().fmt(1, channels, rate, bits).data(pcm).bytes();
}

std::vector<uint8_t> cdWav(uint64_t frames, uint16_t seed) {
    return wavOf(2, 44100, 16, frames, seed);
}

} // namespace

std::string imageFixturePath(const std::string& name) {
    // An empty name still gives the folder and a backslash, so an empty result means that the
    // variable is unset or empty. The test program's main relies on this.
    const std::string folder = fromEnvironment("VANTREL_IMAGE_FIXTURES");
    return folder.empty() ? std::string() : folder + "\\" + name;
}

bool writeImageSources(const std::string& folder) {
    const std::string base = folder + "\\";
    writeFileBytes(base + "disc.wav", cdWav(kFixtureDiscFrames, kFixtureDiscSeed));
    // The same count and seed as disc.wav, or the tracks cut from it would not match the disc.
    const std::vector<uint8_t> disc = numberedPcm(kFixtureDiscFrames, kFixtureDiscSeed);
    for (size_t t = 0; t < 3; ++t) {
        const uint64_t end = fixtureTrackEnd(t);
        // A stereo 16-bit frame is 4 bytes, so track 2 starts at byte 109956 * 4 = 439824.
        const std::vector<uint8_t> track(disc.begin() +
                                             static_cast<long>(kFixtureTrackStarts[t] * 4),
                                         disc.begin() + static_cast<long>(end * 4));
        writeFileBytes(base + "track" + std::to_string(t + 1) + ".wav",
                       WavBuilder().fmt(1, 2, 44100, 16).data(track).bytes());
    }
    writeFileBytes(base + "single.wav", cdWav(44100, 5));
    writeFileBytes(base + "bits24.wav", wavOf(2, 44100, 24, 44100, 1));
    writeFileBytes(base + "mono.wav", wavOf(1, 44100, 16, 44100, 1));
    writeFileBytes(base + "rate48.wav", wavOf(2, 48000, 16, 48000, 1));
    // As wavpack keeps a sheet's bytes: this one in Windows-1252, "Café".
    const std::string ansiSheet = "FILE \"single.wav\" WAVE\n  TRACK 01 AUDIO\n"
                                  "    TITLE \"Caf\xE9\"\n    INDEX 01 00:00:00\n";
    writeFileBytes(base + "ansi.cue", std::vector<uint8_t>(ansiSheet.begin(), ansiSheet.end()));
    const std::string sheet(kFixtureDiscSheet);
    writeFileBytes(base + "disc.cue", std::vector<uint8_t>(sheet.begin(), sheet.end()));
    std::string lines;
    for (const Command& command : recipe()) {
        // Tabs part the words because some, such as "ALBUM=Block Album", contain spaces. No word
        // may contain a tab or a line break itself.
        for (size_t i = 0; i < command.size(); ++i)
            lines += (i == 0 ? "" : "\t") + command[i];
        lines += "\n";
    }
    // Written last, after the sources its commands name; the return value tells whether this file
    // is there.
    writeFileBytes(base + "recipe.txt", std::vector<uint8_t>(lines.begin(), lines.end()));
    return fileExists(base + "recipe.txt");
}
