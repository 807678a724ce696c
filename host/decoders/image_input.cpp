#include "decoders/image_input.h"

#include "formats/conversion_commands.h"
#include "decoders/wavpack_pcm_reader.h"
#include "platform/file_io.h"
#include "platform/unicode_text.h"
#include "sheets/ape_tag.h"
#include "naming/file_paths.h"
#include "sheets/flac_metadata.h"
#include "sheets/image_tags.h"

#include <cstring>
#include <vector>

namespace {

// Enough for the metadata of most files; more is read when it is larger
// (cover art before the tags).
constexpr size_t kFirstReadBytes = 64 * 1024;
// Beyond this the metadata is not a FLAC file's but a damaged one's.
constexpr uint64_t kMaxMetadataBytes = 256ull << 20;

constexpr char kWavPackSignature[] = {'w', 'v', 'p', 'k'};

std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void takeWarnings(const std::string& path, const Outcome& read, Outcome& opened) {
    for (const std::string& warning : read.warnings)
        opened.warnings.push_back(path + ": " + warning);
}

Outcome readFlacFile(const std::string& path, FlacMetadata& metadata) {
    std::vector<uint8_t> head;
    uint64_t fileSize = 0;
    std::string error;
    size_t wanted = kFirstReadBytes;
    for (;;) {
        if (!readFileHead(path, wanted, head, fileSize, error))
            return Outcome::failure(error);
        const Outcome read = readFlacMetadata(head.data(), head.size(), fileSize, metadata);
        if (!read.ok || metadata.neededBytes == 0)
            return read;
        if (metadata.neededBytes > kMaxMetadataBytes)
            return Outcome::failure("its metadata runs past " +
                                    std::to_string(kMaxMetadataBytes >> 20) + " MB");
        wanted = static_cast<size_t>(metadata.neededBytes);
    }
}

Outcome openFlac(const std::string& path, ImageInput& input) {
    FlacMetadata metadata;
    const Outcome read = readFlacFile(path, metadata);
    if (!read.ok)
        return Outcome::failure(path + " cannot be read as FLAC: " + read.error);
    const FlacStreamInfo& info = metadata.streamInfo;
    if (!info.isCdAudio())
        return Outcome::failure(path + " is FLAC of " + info.describe() +
                                "; Vantrel takes 16-bit stereo at 44100 Hz. Convert it first, for "
                                "example with sox: " +
                                soxConversionCommand(path, "converted.flac"));
    if (info.totalSamples == 0)
        return Outcome::failure(path +
                                " does not say how long its audio is (its STREAMINFO "
                                "counts no samples); encode it again, and flac counts "
                                "them: flac -o counted.flac \"" +
                                path + "\"");
    input.frames = info.totalSamples;
    input.hasSignature = info.hasMd5();
    input.tags = metadata.comment.fields;
    input.hasCueSheetBlock = metadata.hasCueSheet;
    input.cueSheetBlock = metadata.cueSheet;
    Outcome opened = Outcome::success();
    takeWarnings(path, read, opened);
    return opened;
}

Outcome readApeFile(const std::string& path, ApeTag& tag) {
    uint64_t fileSize = 0;
    std::string error;
    if (!fileSizeOf(path, fileSize, error))
        return Outcome::failure(error);
    uint64_t tail = fileSize < kFirstReadBytes ? fileSize : kFirstReadBytes;
    for (;;) {
        std::vector<uint8_t> bytes;
        if (!readFileAt(path, fileSize - tail, static_cast<size_t>(tail), bytes, error))
            return Outcome::failure(error);
        const Outcome read = readApeTag(bytes.data(), bytes.size(), fileSize, tag);
        if (!read.ok || tag.neededBytes == 0)
            return read;
        tail = tag.neededBytes;
    }
}

Outcome openWavPack(const std::string& path, ImageInput& input) {
    WavPackFormat format;
    const Outcome read = readWavPackFormat(path, format);
    if (!read.ok)
        return read;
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
    ApeTag tag;
    const Outcome tagRead = readApeFile(path, tag);
    if (!tagRead.ok)
        return Outcome::failure(path + ": " + tagRead.error);
    input.frames = format.frames;
    input.hasSignature = format.hasSignature;
    input.correctionPath = format.correctionPath;
    input.tags = tag.items;
    Outcome opened = Outcome::success();
    takeWarnings(path, tagRead, opened);
    return opened;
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
    sheet.encoding = CueTextEncoding::Utf8;
}

} // namespace

Outcome imageFormatOf(const std::string& path, ImageFormat& format) {
    format = ImageFormat::None;
    std::vector<uint8_t> head;
    uint64_t fileSize = 0;
    std::string error;
    if (!readFileHead(path, kFirstReadBytes, head, fileSize, error))
        return Outcome::failure(error);
    if (head.size() >= 4 && std::memcmp(head.data(), kWavPackSignature, 4) == 0) {
        format = ImageFormat::WavPack;
        return Outcome::success();
    }
    FlacMetadata metadata;
    readFlacMetadata(head.data(), head.size(), fileSize, metadata);
    format = metadata.signatureFound ? ImageFormat::Flac : ImageFormat::None;
    return Outcome::success();
}

Outcome openImageInput(const std::string& path, ImageInput& input) {
    input = ImageInput{};
    input.path = path;
    const Outcome known = imageFormatOf(path, input.format);
    if (!known.ok)
        return known;
    switch (input.format) {
    case ImageFormat::Flac:
        return openFlac(path, input);
    case ImageFormat::WavPack:
        return openWavPack(path, input);
    case ImageFormat::None:
        break;
    }
    return Outcome::failure(path + " is neither a FLAC nor a WavPack file");
}

Outcome imageSheet(const ImageInput& input, CueSheet& sheet, EmbeddedSheetKind& kind) {
    // The type rippers write for an image of either format.
    const CueFile container{nameOf(input.path), "WAVE", 0};
    const Outcome made =
        embeddedSheet(input.tags, input.hasCueSheetBlock ? &input.cueSheetBlock : nullptr,
                      container, sheet, kind);
    if (!made.ok)
        return Outcome::failure(input.path + ": " + made.error);
    sheetTextsToUtf8(sheet);
    const ImageTags tags = imageTagsOf(input.tags);
    fillDiscTexts(tags, sheet);
    if (kind == EmbeddedSheetKind::None)
        fillTrackTexts(tags, sheet.tracks[0]);
    return made;
}
