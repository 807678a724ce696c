#include "files/cue_input.h"

#include "files/file_identity.h"
#include "decoders/image_input.h"
#include "files/wav_input.h"
#include "platform/file_io.h"
#include "platform/unicode_text.h"
#include "naming/file_paths.h"
#include "core/hex_text.h"
#include "proof/sha1.h"
#include "cd_audio.h"

namespace {

// A cue sheet is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxCueBytes = 1 << 20;

// What the plan takes from a file it reads, and which file that was, as
// text for the digest.
std::string factsOf(const PcmSource& source, uint64_t imageBytes) {
    FileIdentity identity;
    identifyFile(source.path, identity);
    std::string facts;
    for (const uint64_t value : {uint64_t{identity.volumeSerial}, uint64_t{identity.indexHigh},
                                 uint64_t{identity.indexLow}, source.dataOffset, source.frameCount,
                                 uint64_t{source.bigEndian}, static_cast<uint64_t>(source.image),
                                 imageBytes, source.stamp.size, source.stamp.lastWrite})
        facts += std::to_string(value) + " ";
    return facts + "\n";
}

// The file's stamp as it was before anything was read of it: a rewrite
// while it is measured shows as well as one while it is ripped.
void stampBefore(const std::string& path, bool& stamped, FileStamp& stamp) {
    FileIdentity identity;
    stamped = identifyFile(path, identity, stamp);
}

// Writes the SHA-1 as upper-case hex, asking for two digits per byte: 20 bytes make 40 characters.
std::string digestText(std::string_view bytes) {
    std::string text;
    for (const uint8_t byte : sha1(bytes))
        text += upperHex(byte, 2);
    return text;
}

// The bytes of image data in one of the sheet's files (of decoded audio,
// for a compressed one).
Outcome measureFile(const CueFile& file, const std::string& path, PcmSource& source,
                    uint64_t& bytes) {
    source = PcmSource{};
    source.path = path;
    if (file.type == "BINARY" || file.type == "MOTOROLA") {
        std::string error;
        if (!fileSizeOf(path, bytes, error))
            return Outcome::failure(error);
        source.bigEndian = file.type == "MOTOROLA";
        return Outcome::success();
    }
    // Rippers write WAVE for the FLAC files beside their sheets as often as
    // FLAC: a FLAC or WavPack file, whatever the sheet calls it, gives its
    // decoded audio.
    if (file.type == "WAVE" || file.type == "FLAC") {
        ImageInput image;
        const Outcome opened = openImageInput(path, image);
        if (!image.readable)
            return opened;
        if (image.format != ImageFormat::None) {
            source.image = image.format;
            source.frameCount = image.frames;
            bytes = image.frames * kBytesPerFrame;
            return opened;
        }
    }
    if (file.type == "FLAC")
        return Outcome::failure("line " + std::to_string(file.line) + ": the file " + path +
                                " is of type FLAC, but it is neither a FLAC nor a WavPack file");
    if (file.type == "WAVE") {
        WavInput wav;
        Outcome opened = openWavInput(path, wav);
        source = wav.source;
        for (std::string& warning : opened.warnings)
            warning += "; ripping what is there";
        bytes = source.frameCount * kBytesPerFrame;
        return opened;
    }
    return Outcome::failure("line " + std::to_string(file.line) + ": the file " + path +
                            " is of type " + file.type +
                            "; only BINARY, MOTOROLA, WAVE and FLAC images can be ripped");
}

// The image's own sheet: what its plan is made from is the file's tags and
// CUESHEET block, and what was measured of it.
std::string imageFacts(const ImageInput& image, const PcmSource& source) {
    // The leading word keeps these facts apart from those of a cue sheet file, which begin with a
    // byte count.
    std::string facts = "image\n";
    // Each text is preceded by its length, so different tags cannot run together into the same
    // line: name AB with value C gives "2 AB 1 C", while A with BC gives "1 A 2 BC".
    for (const TagField& field : image.tags)
        facts += std::to_string(field.name.size()) + " " + field.name + " " +
                 std::to_string(field.value.size()) + " " + field.value + "\n";
    if (image.hasCueSheetBlock)
        for (const FlacCueTrack& track : image.cueSheetBlock.tracks) {
            // Tracks and their indexes are written in the block's order, so a change of order or
            // offset gives another digest.
            facts += std::to_string(track.number) + " " + std::to_string(track.offset) + " " +
                     std::to_string(track.audio);
            for (const FlacCueIndex& index : track.indexes)
                facts += " " + std::to_string(index.number) + ":" + std::to_string(index.offset);
            facts += "\n";
        }
    return facts + factsOf(source, image.frames * kBytesPerFrame);
}

// None leaves the switch and gets the last message, which tells the user that the file is ripped
// as a single track.
std::string sheetKindNote(const std::string& path, EmbeddedSheetKind kind) {
    switch (kind) {
    case EmbeddedSheetKind::TagText:
        return "the tracks of " + path + " are those of the cue sheet kept in its tags";
    case EmbeddedSheetKind::CueSheetBlock:
        return "the tracks of " + path + " are those of its CUESHEET block";
    case EmbeddedSheetKind::None:
        break;
    }
    return path + " keeps no cue sheet: it is ripped as one track";
}

// `image` as openImageInput opened it, with what that said; `source` holds
// the file's stamp from before it was opened.
Outcome openImageRip(const std::string& path, const ImageInput& image, Outcome opened,
                     PcmSource source, CueInput& input) {
    if (!opened.ok)
        return opened;
    EmbeddedSheetKind kind = EmbeddedSheetKind::None;
    const Outcome made = imageSheet(image, input.sheet, kind);
    if (!made.ok)
        return made;
    opened.addNotices(made);
    opened.notes.push_back(sheetKindNote(path, kind));
    source.path = path;
    source.image = image.format;
    source.frameCount = image.frames;
    input.files.assign(1, source);
    const Outcome planned = planRip(input.sheet, {image.frames * kBytesPerFrame}, input.plan);
    if (!planned.ok)
        return Outcome::failure(path + ": " + planned.error);
    opened.addNotices(planned);
    input.digest = digestText(imageFacts(image, source));
    return opened;
}

} // namespace

Outcome openRipInput(const std::string& path, CueInput& input) {
    input = CueInput{};
    PcmSource stamped;
    stampBefore(path, stamped.stamped, stamped.stamp);
    ImageInput image;
    const Outcome opened = openImageInput(path, image);
    if (!image.readable)
        return opened;
    if (image.format != ImageFormat::None)
        return openImageRip(path, image, opened, stamped, input);
    return openCueInput(path, input);
}

Outcome readCueSheetFile(const std::string& cuePath, CueSheet& sheet, std::string& bytes) {
    std::vector<uint8_t> head;
    uint64_t size = 0;
    std::string error;
    // The read is capped, so a huge file given by mistake is not loaded; the full size is still
    // reported for the test below.
    if (!readFileHead(cuePath, kMaxCueBytes + 1, head, size, error))
        return Outcome::failure(error);
    // Without this refusal, the first part of a larger file would be parsed as if it were the
    // whole sheet.
    if (size > kMaxCueBytes)
        return Outcome::failure(cuePath + " is too large to be a cue sheet");
    // The raw bytes go back to the caller as well, because the digest is made from them and not
    // from the parsed sheet.
    bytes.assign(head.begin(), head.end());
    const Outcome parsed = parseCueSheet(bytes, sheet);
    if (!parsed.ok)
        return Outcome::failure(cuePath + ": " + parsed.error);
    return parsed;
}

std::string sheetFilePath(const std::string& cuePath, const CueSheet& sheet, const CueFile& file) {
    // The name is converted to UTF-8 before it is joined to the sheet's folder, so the path is in
    // one encoding.
    return joinPath(folderOf(cuePath), sheetTextInUtf8(sheet, file.name));
}

Outcome openCueInput(const std::string& cuePath, CueInput& input) {
    input = CueInput{};
    std::string sheetBytes;
    const Outcome parsed = readCueSheetFile(cuePath, input.sheet, sheetBytes);
    if (!parsed.ok)
        return parsed;

    // Files that hold only data tracks are never opened, whatever they are.
    std::vector<bool> read;
    const Outcome readable = filesToRead(input.sheet, read);
    if (!readable.ok)
        return Outcome::failure(cuePath + ": " + readable.error);
    const std::vector<bool> hiddenOnly = hiddenTrackFiles(input.sheet);
    Outcome opened = Outcome::success();
    // The sheet first, then each file read, one line each.
    std::string digested = std::to_string(sheetBytes.size()) + "\n" + std::string(sheetBytes);
    std::vector<uint64_t> fileBytes;
    for (size_t i = 0; i < input.sheet.files.size(); ++i) {
        const CueFile& file = input.sheet.files[i];
        const std::string path = sheetFilePath(cuePath, input.sheet, file);
        PcmSource source;
        uint64_t imageBytes = 0;
        if (!read[i] && hiddenOnly[i]) {
            // A hidden track's file: without it the rip goes on without that track.
            const Outcome measured = measureFile(file, path, source, imageBytes);
            if (measured.ok) {
                opened.addNotices(measured);
                digested += factsOf(source, imageBytes);
            } else {
                opened.notes.push_back(measured.error + "; the audio before track " +
                                       std::to_string(input.sheet.tracks.front().number) +
                                       "'s INDEX 01 in it is not ripped");
                source = PcmSource{};
                source.path = path;
                imageBytes = 0;
            }
        } else if (!read[i]) {
            source.path = path;
        } else {
            bool stamped = false;
            FileStamp stamp;
            stampBefore(path, stamped, stamp);
            const Outcome measured = measureFile(file, path, source, imageBytes);
            if (!measured.ok)
                return Outcome::failure(cuePath + ": " + measured.error);
            source.stamped = stamped;
            source.stamp = stamp;
            opened.addNotices(measured);
            digested += factsOf(source, imageBytes);
        }
        input.files.push_back(source);
        fileBytes.push_back(imageBytes);
    }
    const Outcome planned = planRip(input.sheet, fileBytes, input.plan);
    if (!planned.ok)
        return Outcome::failure(cuePath + ": " + planned.error);
    opened.addNotices(planned);
    input.digest = digestText(digested);
    return opened;
}

std::string sheetTextInUtf8(const CueSheet& sheet, const std::string& text) {
    // Text that is not UTF-8 is taken to be in the system's ANSI code page.
    return sheet.textIsUtf8() ? text : ansiToUtf8(text);
}

// A track can span several files, so it becomes a list with one source per segment, in playing
// order as planned.
std::vector<PcmSource> trackSources(const CueInput& input, const PlannedTrack& track) {
    std::vector<PcmSource> sources;
    for (const AudioSegment& segment : track.segments) {
        // A copy, so the path, byte order and image format carry over while the entry in input
        // stays unchanged for other tracks.
        PcmSource source = input.files[segment.fileIndex];
        source.dataOffset += segment.firstByte;
        source.firstFrame = 0;
        // Limits the source to this segment; the count in the file entry covers more than one
        // track may need.
        source.frameCount = segment.frameCount;
        sources.push_back(source);
    }
    return sources;
}
