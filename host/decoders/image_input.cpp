/*
 * Opens an image file, finds out what it is from its first bytes and gathers what a rip needs:
 * length, tags, cue sheet block and pictures. openImageInput detects the format and hands the open
 * file to openFlac or openWavPack, which refuse audio that is not CD audio, or that gives no
 * length, with advice on what to do. imageSheet works later from the filled ImageInput alone,
 * building the cue sheet and completing its texts from the tags.
 */
#include "decoders/image_input.h"

#include "decoders/flac_metadata_reader.h"
#include "decoders/stream_file.h"
#include "decoders/wavpack_file.h"
#include "formats/conversion_commands.h"
#include "naming/file_paths.h"
#include "platform/unicode_text.h"
#include "sheets/image_tags.h"

#include <cstring>

namespace {

// Four bytes without a closing NUL, hence the comparisons by memcmp with a length of 4.
constexpr char kWavPackSignature[] = {'w', 'v', 'p', 'k'};
constexpr char kFlacSignature[] = {'f', 'L', 'a', 'C'};
constexpr size_t kId3HeaderBytes = 10;

// Takes both kinds of slash; a path without one is returned whole.
std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The readers' warnings speak of "its" blocks without naming the file, so the path is put in
// front.
void takeWarnings(const std::string& path, const Outcome& read, Outcome& opened) {
    for (const std::string& warning : read.warnings)
        opened.warnings.push_back(path + ": " + warning);
}

// Up to `count` bytes from `offset` on; fewer at the end of the file.
bool readAt(StreamFile& file, uint64_t offset, uint8_t* bytes, size_t count, size_t& got) {
    got = 0;
    // An offset past the end is not an error: nothing is read, `got` stays 0, and the caller finds
    // no signature there.
    if (offset >= file.size())
        return true;
    return file.seek(offset) && file.read(bytes, count, got);
}

// The format by the first bytes: WavPack's signature, or FLAC's at the start
// or after an ID3v2 tag (as some taggers put one before it), whose size its
// header gives in four bytes of seven bits each, with its footer when the
// header says there is one.
bool formatOfStart(StreamFile& file, ImageFormat& format, uint64_t& flacSignatureAt) {
    // Returns false only when reading fails. A file of an unknown kind returns true with the
    // format None, which the caller words differently.
    format = ImageFormat::None;
    uint8_t head[kId3HeaderBytes] = {};
    size_t got = 0;
    if (!readAt(file, 0, head, sizeof head, got))
        return false;
    if (got >= 4 && std::memcmp(head, kWavPackSignature, 4) == 0) {
        format = ImageFormat::WavPack;
        return true;
    }
    flacSignatureAt = 0;
    // The header must be there in full, as its flags and size are read from bytes 5 to 9.
    if (got == kId3HeaderBytes && head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
        uint64_t body = 0;
        // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the signature is expected at 10 + 257 =
        // 267, or at 277 with a footer.
        for (size_t i = 6; i < kId3HeaderBytes; ++i)
            body = body << 7 | (head[i] & 0x7F);
        const bool footer = (head[5] & 0x10) != 0;
        flacSignatureAt = kId3HeaderBytes + body + (footer ? kId3HeaderBytes : 0);
        // Reuses the front of `head`, so the tag's flags and size have to be taken before this.
        // When the tag claims to reach past the file, `got` is 0 and the old bytes are not
        // compared.
        if (!readAt(file, flacSignatureAt, head, 4, got))
            return false;
    }
    if (got >= 4 && std::memcmp(head, kFlacSignature, 4) == 0)
        format = ImageFormat::Flac;
    return true;
}

// Fills `input` only after every check has passed; on failure it holds just what openImageInput
// set.
Outcome openFlac(StreamFile& file, uint64_t signatureAt, ImageInput& input) {
    const std::string& path = input.path;
    FlacMetadata metadata;
    const Outcome read = readFlacMetadata(file, signatureAt, metadata);
    if (!read.ok)
        return Outcome::failure(path + " cannot be read as FLAC: " + read.error);
    const FlacStreamInfo& info = metadata.streamInfo;
    if (!info.isCdAudio())
        return Outcome::failure(path + " is FLAC of " + info.describe() +
                                "; Vantrel takes 16-bit stereo at 44100 Hz. Convert it first, for "
                                "example with sox: " +
                                soxConversionCommand(path, "converted.flac"));
    // The length cannot be left open, since input.frames is taken from it.
    if (info.totalSamples == 0)
        return Outcome::failure(path +
                                " does not say how long its audio is (its STREAMINFO "
                                "counts no samples); encode it again, and flac counts "
                                "them: flac -o counted.flac \"" +
                                path + "\"");
    input.frames = info.totalSamples;
    input.hasSignature = info.hasMd5;
    input.tags = metadata.comment;
    input.hasCueSheetBlock = metadata.hasCueSheet;
    input.cueSheetBlock = metadata.cueSheet;
    // Moved to spare a copy of the picture data; `metadata` is not used for pictures after this.
    input.pictures = std::move(metadata.pictures);
    Outcome opened = Outcome::success();
    takeWarnings(path, read, opened);
    return opened;
}

Outcome openWavPack(StreamFile& file, ImageInput& input) {
    const std::string& path = input.path;
    WavPackFile wavpack;
    const Outcome read = wavpack.open(file, path, true);
    if (!read.ok)
        return read;
    const WavPackFormat& format = wavpack.format();
    // Asked before the format, so that a lossy hybrid file gets the advice about its correction
    // file and not a conversion command. A hybrid file that reads as lossless goes on.
    if (format.hybrid && !format.lossless)
        return Outcome::failure(
            path + " is lossy WavPack (a hybrid file without its correction file " +
            withExtension(nameOf(path), ".wvc") +
            " beside it); Vantrel rips lossless audio only. Put the correction file beside it "
            "to rip it as it was on the disc");
    if (!format.isCdAudio())
        return Outcome::failure(path + " is WavPack of " + format.describe() +
                                "; Vantrel takes 16-bit stereo at 44100 Hz. Convert it first, for "
                                "example with ffmpeg: " +
                                ffmpegConversionCommand(path, "converted.wav"));
    if (format.frames == 0)
        return Outcome::failure(path + " does not say how long its audio is; encode it again "
                                       "with wavpack, which counts it");
    input.frames = format.frames;
    input.hasSignature = format.hasSignature;
    // Kept so that later readers of the image can find the correction file found here.
    input.correctionPath = format.correctionPath;
    input.tags = wavpack.apeItems();
    return Outcome::success();
}

// A sheet kept as text may be in the ANSI code page, as a sheet beside the
// file would be; the tags that fill it are UTF-8. Its one FILE is the image
// itself, named in UTF-8 already.
void sheetTextsToUtf8(CueSheet& sheet) {
    if (sheet.textIsUtf8())
        return;
    for (std::string* text :
         {&sheet.title, &sheet.performer, &sheet.genre, &sheet.date, &sheet.discNumber})
        *text = ansiToUtf8(*text);
    for (CueTrack& track : sheet.tracks)
        for (std::string* text : {&track.title, &track.performer, &track.genre})
            *text = ansiToUtf8(*text);
    // Marked as converted, so a second call changes nothing. Converting twice would garble the
    // text: in code page 1252 an é becomes the bytes C3 A9, and those would turn into two
    // characters.
    sheet.encoding = CueTextEncoding::Utf8;
}

} // namespace

// Starts from an empty ImageInput, so nothing of an earlier file is left. The file is open only
// during this call.
Outcome openImageInput(const std::string& path, ImageInput& input) {
    input = ImageInput{};
    input.path = path;
    StreamFile file;
    ImageFormat format = ImageFormat::None;
    uint64_t flacSignatureAt = 0;
    if (!file.openInput(path) || !formatOfStart(file, format, flacSignatureAt))
        return Outcome::failure(file.error());
    // Set before the format's own opener runs, so that after a refusal the caller can still tell a
    // file that was read from one that could not be.
    input.readable = true;
    input.format = format;
    switch (format) {
    case ImageFormat::Flac:
        return openFlac(file, flacSignatureAt, input);
    case ImageFormat::WavPack:
        return openWavPack(file, input);
    case ImageFormat::None:
        break;
    }
    return Outcome::failure(path + " is neither a FLAC nor a WavPack file");
}

// Needs an ImageInput that openImageInput has filled, and does not go back to the file.
Outcome imageSheet(const ImageInput& input, CueSheet& sheet, EmbeddedSheetKind& kind) {
    // The type rippers write for an image of either format.
    const CueFile container{nameOf(input.path), "WAVE", 0};
    const Outcome made =
        embeddedSheet(input.tags, input.hasCueSheetBlock ? &input.cueSheetBlock : nullptr,
                      container, sheet, kind);
    if (!made.ok)
        return Outcome::failure(input.path + ": " + made.error);
    // Has to come before the tags are filled in: they are UTF-8 already and would be converted a
    // second time.
    sheetTextsToUtf8(sheet);
    const ImageTags tags = imageTagsOf(input.tags);
    fillDiscTexts(tags, sheet);
    // With no sheet embedded, the file's own tags describe its single track. This relies on
    // embeddedSheet having left a track in the sheet.
    if (kind == EmbeddedSheetKind::None)
        fillTrackTexts(tags, sheet.tracks[0]);
    return made;
}
