/*
 * Opens a WavPack file by giving libwavpack a table of callbacks that read, seek and measure
 * through StreamFile objects, one for the file and one for its correction file. Opening fills the
 * format record from the library's context, and tag items are fetched from that same context
 * later. The context keeps pointers to both streams, so they have to outlive it.
 */
#include "decoders/wavpack_file.h"

#include "cd_audio.h"
#include "core/audio_shape.h"
#include "naming/file_paths.h"

#include <wavpack/wavpack.h>

#include <cstdio>
#include <vector>

namespace {

// The stream callbacks libwavpack reads a file through; `id` is a StreamFile.
StreamFile& fileOf(void* id) {
    return *static_cast<StreamFile*>(id);
}

// A failed read returns 0, just as the end of the file does; the reason stays in the StreamFile's
// error.
int32_t readBytes(void* id, void* data, int32_t count) {
    size_t got = 0;
    return count > 0 && fileOf(id).read(data, static_cast<size_t>(count), got)
               ? static_cast<int32_t>(got)
               : 0;
}

int32_t writeBytes(void*, void*, int32_t) {
    return 0; // read only
}

int64_t position(void* id) {
    return static_cast<int64_t>(fileOf(id).position());
}

int seekTo(void* id, int64_t offset) {
    return offset >= 0 && fileOf(id).seek(static_cast<uint64_t>(offset)) ? 0 : -1;
}

// Turns each mode into an offset from the start: at position 100, SEEK_CUR with -20 seeks to 80. A
// result below 0 is refused by seekTo.
int seekBy(void* id, int64_t delta, int mode) {
    StreamFile& file = fileOf(id);
    const int64_t base = mode == SEEK_SET   ? 0
                         : mode == SEEK_CUR ? static_cast<int64_t>(file.position())
                                            : static_cast<int64_t>(file.size());
    return seekTo(id, base + delta);
}

// Nothing is stored: stepping back one byte makes the next read give it again, which holds as long
// as `c` is the byte last read.
int pushBack(void* id, int c) {
    StreamFile& file = fileOf(id);
    return file.position() > 0 && file.seek(file.position() - 1) ? c : EOF;
}

int64_t length(void* id) {
    return static_cast<int64_t>(fileOf(id).size());
}

int canSeek(void*) {
    return 1;
}

int noTruncation(void*) {
    return -1;
}

int leaveOpen(void*) {
    return 0; // the StreamFile closes itself
}

WavpackStreamReader64 kStreamReader = {readBytes, writeBytes, position, seekTo,       seekBy,
                                       pushBack,  length,     canSeek,  noTruncation, leaveOpen};

} // namespace

// This body runs before the members are destroyed, so correction_ still exists while the library
// closes the context.
WavPackFile::~WavPackFile() {
    if (context_ != nullptr)
        WavpackCloseFile(context_);
}

Outcome WavPackFile::open(StreamFile& file, const std::string& path, bool withTags) {
    if (!file.seek(0))
        return Outcome::failure(file.error());
    const std::string correctionPath = withExtension(path, ".wvc");
    StreamFile* corrections = nullptr;
    // A correction file that cannot be opened, for whatever reason, counts as none and is no
    // failure here; a hybrid file then shows up as not lossless.
    if (correction_.open(correctionPath)) {
        corrections = &correction_;
        format_.correctionPath = correctionPath;
    }
    char reason[80] = "";
    context_ =
        WavpackOpenFileInputEx64(&kStreamReader, &file, corrections, reason,
                                 (corrections ? OPEN_WVC : 0) | (withTags ? OPEN_TAGS : 0), 0);
    if (context_ == nullptr)
        return Outcome::failure(path + " cannot be read as WavPack: " +
                                (reason[0] ? reason : "no reason given"));
    const int mode = WavpackGetMode(context_);
    format_.sampleRate = WavpackGetSampleRate(context_);
    format_.channels = static_cast<uint32_t>(WavpackGetNumChannels(context_));
    format_.bitsPerSample = static_cast<uint32_t>(WavpackGetBitsPerSample(context_));
    format_.floatingPoint = (mode & MODE_FLOAT) != 0;
    format_.lossless = (mode & MODE_LOSSLESS) != 0;
    format_.hybrid = (mode & MODE_HYBRID) != 0;
    const int64_t frames = WavpackGetNumSamples64(context_);
    // The library gives -1 for a length it does not know, which becomes 0 here.
    format_.frames = frames > 0 ? static_cast<uint64_t>(frames) : 0;
    unsigned char signature[16] = {};
    // Only the presence of a signature is kept; its bytes are asked for again when a decoded run
    // is checked.
    format_.hasSignature = WavpackGetMD5Sum(context_, signature) != 0;
    // A .wvc can also lie beside a file that is not hybrid, so its path is kept only where the
    // file is hybrid and came out lossless.
    if (!format_.hybrid || !format_.lossless)
        format_.correctionPath.clear(); // not used
    return Outcome::success();
}

TagFields WavPackFile::apeItems() const {
    TagFields items;
    if (context_ == nullptr || (WavpackGetMode(context_) & MODE_APETAG) == 0)
        return items;
    for (int i = 0;; ++i) {
        // With a null buffer the library returns the length without the closing NUL, hence the
        // extra byte below. Past the last item it returns 0, which ends the loop.
        const int nameBytes = WavpackGetTagItemIndexed(context_, i, nullptr, 0);
        if (nameBytes <= 0)
            break;
        std::vector<char> name(static_cast<size_t>(nameBytes) + 1);
        WavpackGetTagItemIndexed(context_, i, name.data(), static_cast<int>(name.size()));
        const int valueBytes = WavpackGetTagItem(context_, name.data(), nullptr, 0);
        std::vector<char> value(static_cast<size_t>(valueBytes > 0 ? valueBytes : 0) + 1);
        WavpackGetTagItem(context_, name.data(), value.data(), static_cast<int>(value.size()));
        // A text item may hold several values, NUL between them: the first counts.
        items.push_back(TagField{name.data(), value.data()});
    }
    return items;
}

bool WavPackFormat::isCdAudio() const {
    return bitsPerSample == 16 && channels == kCdChannels && sampleRate == kCdSampleRate &&
           !floatingPoint;
}

std::string WavPackFormat::describe() const {
    return describeAudioShape(bitsPerSample, channels, sampleRate, floatingPoint);
}
