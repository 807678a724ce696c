// vantrel-host inspect FILE.mp3: the file's frames, their header fields, its
// duration and ID3v1 tag, and anything out of place.
#include "commands/commands.h"

#include "console/console_messages.h"
#include "platform/file_io.h"
#include "platform/unicode_text.h"
#include "formats/mp3_frames.h"
#include "genre_table.h"

#include <cstdio>

namespace {

const char* versionName(int version) {
    return version == 1 ? "MPEG-1" : version == 2 ? "MPEG-2" : "MPEG-2.5";
}

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

// What the frames have in common, gathered one frame at a time.
struct FrameSummary {
    Mp3FrameHeader first{};
    uint64_t count = 0;
    uint64_t samples = 0;
    bool formatVaries = false, rateVaries = false, bitrateVaries = false, modeVaries = false;
    bool crcVaries = false, privateVaries = false, copyrightVaries = false, originalVaries = false;

    void add(const Mp3FrameHeader& frame) {
        if (count++ == 0)
            first = frame;
        samples += frame.samplesPerFrame;
        formatVaries |= frame.mpegVersion != first.mpegVersion || frame.layer != first.layer;
        rateVaries |= frame.sampleRate != first.sampleRate;
        bitrateVaries |= frame.bitrateKbps != first.bitrateKbps;
        modeVaries |= frame.channelMode != first.channelMode;
        crcVaries |= frame.crcProtected != first.crcProtected;
        privateVaries |= frame.privateBit != first.privateBit;
        copyrightVaries |= frame.copyright != first.copyright;
        originalVaries |= frame.original != first.original;
    }
};

// A header field that all frames share, or "varies" when they do not.
void printField(const char* label, const std::string& firstText, bool varies) {
    printOut("%-14s%s%s\n", label, firstText.c_str(), varies ? " in the first frame; varies" : "");
}

void printFrames(const FrameSummary& frames) {
    const Mp3FrameHeader& first = frames.first;
    const std::string layer = std::string(versionName(first.mpegVersion)) + " Layer " +
                              (first.layer == 3   ? "III"
                               : first.layer == 2 ? "II"
                                                  : "I");
    printField("Format:", layer, frames.formatVaries);
    printField("Sample rate:", std::to_string(first.sampleRate) + " Hz", frames.rateVaries);
    printField("Bitrate:", std::to_string(first.bitrateKbps) + " kbit/s", frames.bitrateVaries);
    printField("Mode:", channelModeName(first.channelMode), frames.modeVaries);
    printField("CRC:", yesNo(first.crcProtected), frames.crcVaries);
    printField("Private:", yesNo(first.privateBit), frames.privateVaries);
    printField("Copyright:", yesNo(first.copyright), frames.copyrightVaries);
    printField("Original:", yesNo(first.original), frames.originalVaries);
    const double seconds = static_cast<double>(frames.samples) / first.sampleRate;
    printOut("Duration:     %.2f s (%llu samples per channel)\n", seconds,
             static_cast<unsigned long long>(frames.samples));
}

// The tag's texts are in the ANSI code page, as the plug-in writes them.
void printTag(const Id3v1Fields& tag) {
    printOut("ID3v1 tag:\n");
    printOut("  Title:      %s\n", ansiToUtf8(tag.title).c_str());
    printOut("  Artist:     %s\n", ansiToUtf8(tag.artist).c_str());
    printOut("  Album:      %s\n", ansiToUtf8(tag.album).c_str());
    printOut("  Year:       %s\n", ansiToUtf8(tag.year).c_str());
    printOut("  Comment:    %s\n", ansiToUtf8(tag.comment).c_str());
    if (tag.genre < kGenreCount)
        printOut("  Genre:      %u (%s)\n", tag.genre, GenreTable[tag.genre]);
    else
        printOut("  Genre:      %u (none)\n", tag.genre);
}

} // namespace

int runInspectCommand(const Args& args) {
    if (args.size() != 1)
        return usageError("inspect takes one MP3 file");
    const std::string& path = args[0];
    WindowedFile file;
    std::string error;
    if (!file.open(path, error)) {
        printError(error);
        return kExitFailed;
    }
    FrameSummary frames;
    const Mp3Scan scan = scanMp3File(
        file.size(),
        [&file](uint64_t offset, uint8_t* bytes, size_t count) {
            return file.read(offset, bytes, count);
        },
        [&frames](const Mp3FrameHeader& header, uint64_t) { frames.add(header); });
    printOut("File:         %s (%llu bytes)\n", path.c_str(),
             static_cast<unsigned long long>(file.size()));
    printOut("Frames:       %llu (%llu bytes of audio)\n",
             static_cast<unsigned long long>(frames.count),
             static_cast<unsigned long long>(scan.audioBytes));
    if (frames.count > 0)
        printFrames(frames);
    if (scan.hasId3v1Tag)
        printTag(scan.tag);
    if (!scan.problem.empty()) {
        printOut("Problem:      %s\n", scan.problem.c_str());
        return kExitFailed;
    }
    printOut("Problem:      none\n");
    return kExitOk;
}
