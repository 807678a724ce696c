// vantrel-host inspect FILE.mp3: any MP3 file's tags (ID3v2 at the start,
// APEv2 and ID3v1 at the end), its info frame, its frames' header fields,
// its duration, and anything out of place with its byte offset.
#include "commands/commands.h"

#include "console/console_messages.h"
#include "platform/file_io.h"
#include "platform/unicode_text.h"
#include "formats/mp3_survey.h"
#include "tagging/id3v2_reader.h"
#include "genre_table.h"

#include <cstdio>

namespace {

// Surveys one MP3 file and prints the findings as a labelled text report. runInspectCommand opens
// the file and hands the survey two callbacks, one that reads bytes at an offset and one that
// folds each frame header into a FrameSummary, so the summary is complete only once the survey
// returns. The print helpers then run in a fixed order on the finished results; those for optional
// parts dereference them unchecked, so the caller tests for presence first. Any problem found
// makes the exit code a failure, even though the whole report is printed.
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
    uint64_t bytes = 0;
    bool formatVaries = false, rateVaries = false, bitrateVaries = false, modeVaries = false;
    bool crcVaries = false, privateVaries = false, copyrightVaries = false, originalVaries = false;

    // The first header becomes the yardstick and is then compared with itself, so a single frame
    // never counts as varying. The flags are only ever set, so one differing frame marks its field
    // for good.
    void add(const Mp3FrameHeader& frame) {
        if (count++ == 0)
            first = frame;
        samples += frame.samplesPerFrame;
        bytes += frame.frameBytes;
        formatVaries |= frame.mpegVersion != first.mpegVersion || frame.layer != first.layer;
        rateVaries |= frame.sampleRate != first.sampleRate;
        bitrateVaries |= frame.bitrateKbps != first.bitrateKbps;
        modeVaries |= frame.channelMode != first.channelMode;
        crcVaries |= frame.crcProtected != first.crcProtected;
        privateVaries |= frame.privateBit != first.privateBit;
        copyrightVaries |= frame.copyright != first.copyright;
        originalVaries |= frame.original != first.original;
    }
    // Total bits over playing time, at the first frame's sample rate: frames of 417 and 834 bytes
    // with 1152 samples each at 44100 Hz give about 191.6. The sample total must not be zero;
    // printFrames asks only when bitrates vary, which takes at least two frames.
    double averageKbps() const {
        return static_cast<double>(bytes) * 8 * first.sampleRate / static_cast<double>(samples) /
               1000;
    }
};

// A bitrate of 0 in the header stands for free format, so the rate is worked out from the frame's
// size: 417 bytes, 1152 samples and 44100 Hz give 127, as both divisions drop the remainder.
// Widening frameBytes first keeps the product in 64 bits.
std::string bitrateText(const Mp3FrameHeader& frame) {
    if (frame.bitrateKbps != 0)
        return std::to_string(frame.bitrateKbps) + " kbit/s";
    const uint64_t kbps =
        uint64_t{frame.frameBytes} * 8 * frame.sampleRate / frame.samplesPerFrame / 1000;
    return "free format (" + std::to_string(kbps) + " kbit/s)";
}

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
    printField("Bitrate:", bitrateText(first), frames.bitrateVaries);
    if (frames.bitrateVaries)
        printOut("Average:      %.0f kbit/s\n", frames.averageKbps());
    printField("Mode:", channelModeName(first.channelMode), frames.modeVaries);
    printField("CRC:", yesNo(first.crcProtected), frames.crcVaries);
    printField("Private:", yesNo(first.privateBit), frames.privateVaries);
    printField("Copyright:", yesNo(first.copyright), frames.copyrightVaries);
    printField("Original:", yesNo(first.original), frames.originalVaries);
}

// The length the info frame gives, when there is one; else the frames'.
void printDuration(const Mp3Survey& survey, const Mp3FrameHeader& first) {
    // The sample rate is a divisor below, so this needs the header of a frame that was found. For
    // example, 441000 samples at 44100 Hz print as 10.00 s.
    const uint64_t samples = survey.trackSamples(first.samplesPerFrame);
    const double seconds = static_cast<double>(samples) / first.sampleRate;
    printOut("Duration:     %.2f s (%llu samples per channel)\n", seconds,
             static_cast<unsigned long long>(samples));
}

void printId3v2(const Mp3Survey& survey) {
    const Id3v2Header& header = *survey.id3v2;
    printOut("ID3v2 tag:    ID3v2.%d.%d, %llu bytes at byte 0\n", header.majorVersion,
             header.revision, static_cast<unsigned long long>(header.totalBytes()));
    for (const ShownFrame& frame : id3v2FramesShown(survey.id3v2Bytes))
        printOut("  %-12s%s\n", frame.id.c_str(), frame.text.c_str());
}

// Several codes share one name; a code outside these cases gives nullptr, which printInfoFrame
// must test before printing.
const char* vbrMethodName(int method) {
    switch (method) {
    case 1:
    case 8:
        return "CBR";
    case 2:
    case 9:
        return "ABR";
    case 3:
    case 4:
    case 5:
    case 6:
        return "VBR";
    }
    return nullptr;
}

void printInfoFrame(const Mp3Survey& survey) {
    const Mp3InfoFrame& info = *survey.infoFrame;
    // Each count is optional and brings its own leading comma, so a header with neither ends right
    // after its offset.
    std::string counts;
    if (info.frames)
        counts += ", " + std::to_string(*info.frames) + " frames";
    if (info.bytes)
        counts += ", " + std::to_string(*info.bytes) + " bytes";
    printOut("Info frame:   %s header at byte %llu%s\n", info.kind.c_str(),
             static_cast<unsigned long long>(survey.infoFrameOffset), counts.c_str());
    if (info.kind == "VBRI")
        printOut("Delay:        %u samples\n", info.vbriDelay);
    if (const std::optional<LameExtension>& lame = info.lame) {
        const char* method = vbrMethodName(lame->vbrMethod);
        // Without a known method the last three pieces are empty strings, so the encoder stands
        // alone without brackets.
        printOut("Encoder:      %s%s%s%s\n", lame->encoder.c_str(), method ? " (" : "",
                 method ? method : "", method ? ")" : "");
        printOut("Gapless:      delay %u, padding %u samples\n", lame->delay, lame->padding);
    }
}

// The tag's texts are in the ANSI code page, as the plug-in writes them.
void printTag(const Id3v1Fields& tag) {
    printOut("ID3v1 tag:\n");
    printOut("  Title:      %s\n", ansiToUtf8(tag.title).c_str());
    printOut("  Artist:     %s\n", ansiToUtf8(tag.artist).c_str());
    printOut("  Album:      %s\n", ansiToUtf8(tag.album).c_str());
    printOut("  Year:       %s\n", ansiToUtf8(tag.year).c_str());
    printOut("  Comment:    %s\n", ansiToUtf8(tag.comment).c_str());
    // The bound check guards the index into GenreTable; a number past its end is still printed, as
    // (none).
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
    // The lambdas hold file and frames by reference, so both must be declared before this call and
    // outlive it.
    const Mp3Survey survey = surveyMp3File(
        file.size(),
        [&file](uint64_t offset, uint8_t* bytes, size_t count) {
            return file.read(offset, bytes, count);
        },
        [&frames](const Mp3FrameHeader& header, uint64_t) { frames.add(header); });
    printOut("File:         %s (%llu bytes)\n", path.c_str(),
             static_cast<unsigned long long>(file.size()));
    if (survey.id3v2)
        printId3v2(survey);
    if (survey.infoFrame)
        printInfoFrame(survey);
    printOut("Frames:       %llu (%llu bytes of audio)\n",
             static_cast<unsigned long long>(frames.count),
             static_cast<unsigned long long>(survey.audioBytes));
    // With no frames, frames.first still has its default value; printing it would describe a frame
    // that does not exist, and the duration would be divided by its sample rate.
    if (frames.count > 0) {
        printFrames(frames);
        printDuration(survey, frames.first);
    }
    if (survey.apeTag)
        printOut("APEv2 tag:    %llu bytes at byte %llu\n",
                 static_cast<unsigned long long>(survey.apeTag->bytes),
                 static_cast<unsigned long long>(survey.apeTag->offset));
    if (survey.id3v1Place)
        printTag(survey.id3v1);
    for (const std::string& problem : survey.problems)
        printOut("Problem:      %s\n", problem.c_str());
    if (!survey.problems.empty())
        return kExitFailed;
    printOut("Problem:      none\n");
    return kExitOk;
}
