// vantrel-host inspect FILE.mp3: the file's frames, their header fields, its
// duration and ID3v1 tag, and anything out of place.
#include "commands.h"

#include "console_messages.h"
#include "file_io.h"
#include "mp3_file_reader.h"
#include "progress_bar.h"
#include "genre_table.h"

#include <cstdio>

namespace {

// 256 MB as 256 * 2^20, or 268435456 bytes; a file of exactly this size is still accepted.
constexpr size_t kMaxInspectBytes = 256u << 20;

// Any value other than 1 and 2 is named MPEG-2.5.
const char* versionName(int version) {
    return version == 1 ? "MPEG-1" : version == 2 ? "MPEG-2" : "MPEG-2.5";
}

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

// A header field that all frames share, or "varies" when they do not.
template <typename Field>
std::string sameInAll(const std::vector<Mp3FrameHeader>& frames, Field field,
                      const std::string& firstText) {
    // Compares each frame with the first and stops at the first difference. The comparison uses
    // the field's value, while firstText is only what gets printed: a file that starts at 128 and
    // later changes gives "128 kbit/s in the first frame; varies". An empty list never reaches
    // front() and returns firstText.
    for (const Mp3FrameHeader& frame : frames)
        if (field(frame) != field(frames.front()))
            return firstText + " in the first frame; varies";
    return firstText;
}

// Needs at least one frame, since front() of an empty vector is undefined; runInspectCommand
// checks this before the call.
void printFrames(const std::vector<Mp3FrameHeader>& frames) {
    const Mp3FrameHeader& first = frames.front();
    const std::string layer = std::string(versionName(first.mpegVersion)) + " Layer " +
                              (first.layer == 3   ? "III"
                               : first.layer == 2 ? "II"
                                                  : "I");
    // Version and layer are joined into one number so that a change in either shows: version 1
    // with layer 3 gives 13, version 2 with layer 3 gives 23.
    std::printf(
        "Format:       %s\n",
        sameInAll(
            frames, [](const Mp3FrameHeader& f) { return f.mpegVersion * 10 + f.layer; }, layer)
            .c_str());
    std::printf("Sample rate:  %s\n",
                sameInAll(
                    frames, [](const Mp3FrameHeader& f) { return f.sampleRate; },
                    std::to_string(first.sampleRate) + " Hz")
                    .c_str());
    std::printf("Bitrate:      %s\n",
                sameInAll(
                    frames, [](const Mp3FrameHeader& f) { return f.bitrateKbps; },
                    std::to_string(first.bitrateKbps) + " kbit/s")
                    .c_str());
    // The modes are compared as raw values; the name is looked up for the first frame alone.
    std::printf("Mode:         %s\n",
                sameInAll(
                    frames, [](const Mp3FrameHeader& f) { return f.channelMode; },
                    channelModeName(first.channelMode))
                    .c_str());
    std::printf("CRC:          %s\n",
                sameInAll(
                    frames, [](const Mp3FrameHeader& f) { return f.crcProtected; },
                    yesNo(first.crcProtected))
                    .c_str());
    std::printf(
        "Private:      %s\n",
        sameInAll(
            frames, [](const Mp3FrameHeader& f) { return f.privateBit; }, yesNo(first.privateBit))
            .c_str());
    std::printf(
        "Copyright:    %s\n",
        sameInAll(
            frames, [](const Mp3FrameHeader& f) { return f.copyright; }, yesNo(first.copyright))
            .c_str());
    std::printf(
        "Original:     %s\n",
        sameInAll(
            frames, [](const Mp3FrameHeader& f) { return f.original; }, yesNo(first.original))
            .c_str());
    // Adds up each frame's own sample count, as that number depends on version and layer. With
    // 1000 frames of 1152 samples at 44100 Hz, the sum is 1152000 and the duration 26.12 s.
    uint64_t samples = 0;
    for (const Mp3FrameHeader& frame : frames)
        samples += frame.samplesPerFrame;
    const double seconds = static_cast<double>(samples) / first.sampleRate;
    std::printf("Duration:     %.2f s (%llu samples per channel)\n", seconds,
                static_cast<unsigned long long>(samples));
}

void printTag(const Id3v1Fields& tag) {
    std::printf("ID3v1 tag:\n");
    std::printf("  Title:      %s\n", tag.title.c_str());
    std::printf("  Artist:     %s\n", tag.artist.c_str());
    std::printf("  Album:      %s\n", tag.album.c_str());
    std::printf("  Year:       %s\n", tag.year.c_str());
    std::printf("  Comment:    %s\n", tag.comment.c_str());
    // The genre is a number from the file and may lie past the end of the table, so it is compared
    // with kGenreCount before it is used as an index. Such a number is still printed, marked as
    // none.
    if (tag.genre < kGenreCount)
        std::printf("  Genre:      %u (%s)\n", tag.genre, GenreTable[tag.genre]);
    else
        std::printf("  Genre:      %u (none)\n", tag.genre);
}

} // namespace

// Reads the file into memory, has readMp3File take it apart and prints whatever was found. Wrong
// usage, an unreadable or oversized file and a problem in the layout each end in a failing exit
// code, so a script can use the command as a check.
int runInspectCommand(const Args& args) {
    if (args.size() != 1)
        return usageError("inspect takes one MP3 file");
    const std::string& path = args[0];
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string error;
    if (!readFileHead(path, kMaxInspectBytes + 1, bytes, size, error)) {
        printError(error);
        return kExitFailed;
    }
    // Tests the full size on disk, which readFileHead reports even when it read less than that.
    if (size > kMaxInspectBytes) {
        printError(path + " is larger than 256 MB; that is no MP3 file of one track");
        return kExitFailed;
    }
    const Mp3FileLayout layout = readMp3File(bytes);
    std::printf("File:         %s (%llu bytes)\n", path.c_str(),
                static_cast<unsigned long long>(size));
    std::printf("Frames:       %zu (%zu bytes of audio)\n", layout.frames.size(),
                layout.audioBytes);
    // A file without frames skips this block, but its tag and problem are still printed below.
    if (!layout.frames.empty())
        printFrames(layout.frames);
    if (layout.hasId3v1Tag)
        printTag(layout.tag);
    // Comes last so that the frames and tag that could be read are shown even for a file with a
    // problem.
    if (!layout.problem.empty()) {
        std::printf("Problem:      %s\n", layout.problem.c_str());
        return kExitFailed;
    }
    std::printf("Problem:      none\n");
    return kExitOk;
}
