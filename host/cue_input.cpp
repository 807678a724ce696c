/*
 * Turns a cue sheet into a rip plan: the sheet is read and parsed, the files its tracks need are
 * measured, and planRip() lays the tracks over those sizes. trackSources() later cuts a planned
 * track out of the opened files. Segments refer to files by index, so the list of sources must
 * keep the sheet's order. The first failure ends the work, with the sheet's path put before the
 * error when it comes from a later step than reading.
 */
#include "cue_input.h"

#include "file_io.h"
#include "file_paths.h"
#include "unicode_text.h"
#include "wav_input.h"

namespace {

// A cue sheet is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxCueBytes = 1 << 20;

// The bytes of image data in one of the sheet's files.
bool measureFile(const CueFile& file, const std::string& path, PcmSource& source, uint64_t& bytes,
                 std::string& error, std::vector<std::string>& warnings) {
    source = PcmSource{};
    source.path = path;
    // These images have no header to read, so the file's size is the size of the data; the two
    // types differ here only in byte order.
    if (file.type == "BINARY" || file.type == "MOTOROLA") {
        if (!fileSizeOf(path, bytes, error))
            return false;
        source.bigEndian = file.type == "MOTOROLA";
        return true;
    }
    if (file.type == "WAVE") {
        WavInfo wav;
        std::string warning;
        if (!openWavInput(path, wav, source, error, warning))
            return false;
        if (!warning.empty())
            warnings.push_back(warning + "; ripping what is there");
        // Four bytes a frame, two 16-bit samples, so that WAVE files are measured in the same unit
        // as raw images.
        bytes = source.frameCount * 4;
        return true;
    }
    error = "line " + std::to_string(file.line) + ": the file " + path + " is of type " +
            file.type + "; only BINARY, MOTOROLA and WAVE images can be ripped";
    return false;
}

} // namespace

bool openCueInput(const std::string& cuePath, CueInput& input, std::string& error) {
    input = CueInput{};
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    if (!readFileHead(cuePath, kMaxCueBytes + 1, bytes, size, error))
        return false;
    if (size > kMaxCueBytes) {
        error = cuePath + " is too large to be a cue sheet";
        return false;
    }
    const CueResult parsed = parseCueSheet(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), input.sheet);
    if (!parsed.ok) {
        error = cuePath + ": " + parsed.error;
        return false;
    }

    // Files that hold only data tracks are never opened, whatever they are.
    std::vector<bool> read;
    if (!filesToRead(input.sheet, read, error)) {
        error = cuePath + ": " + error;
        return false;
    }
    std::vector<uint64_t> fileBytes;
    for (size_t i = 0; i < input.sheet.files.size(); ++i) {
        const CueFile& file = input.sheet.files[i];
        const std::string path =
            joinPath(folderOf(cuePath), sheetTextInUtf8(input.sheet, file.name));
        PcmSource source;
        uint64_t imageBytes = 0;
        // A file that is not read still gets an entry, with its path and zero bytes; skipping it
        // would shift the index of every file after it.
        if (!read[i]) {
            source.path = path;
        } else if (!measureFile(file, path, source, imageBytes, error, input.warnings)) {
            error = cuePath + ": " + error;
            return false;
        }
        input.files.push_back(source);
        fileBytes.push_back(imageBytes);
    }
    if (!planRip(input.sheet, fileBytes, input.plan, error)) {
        error = cuePath + ": " + error;
        return false;
    }
    return true;
}

// File names pass through here as well as titles, since both stand in the sheet's own encoding.
std::string sheetTextInUtf8(const CueSheet& sheet, const std::string& text) {
    return sheet.textIsUtf8 ? text : ansiToUtf8(text);
}

std::vector<PcmSource> trackSources(const CueInput& input, const PlannedTrack& track) {
    std::vector<PcmSource> sources;
    for (const AudioSegment& segment : track.segments) {
        // Works on a copy, so tracks that share a file do not move each other's start. The
        // segment's offset is added to the one already there: data at 44 and a first byte of 2352
        // give 2396. The start is then fully in dataOffset, hence firstFrame 0. A track whose
        // audio spans several files yields several sources, in playing order.
        PcmSource source = input.files[segment.fileIndex];
        source.dataOffset += segment.firstByte;
        source.firstFrame = 0;
        source.frameCount = segment.frameCount;
        sources.push_back(source);
    }
    return sources;
}
