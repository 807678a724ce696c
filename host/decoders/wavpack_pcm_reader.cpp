#include "decoders/wavpack_pcm_reader.h"

#include "decoders/stream_file.h"
#include "core/audio_shape.h"
#include "naming/file_paths.h"
#include "decoders/md5.h"
#include "cd_audio.h"

#include <wavpack/wavpack.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Frames unpacked at a time, both channels in one buffer.
constexpr size_t kUnpackFrames = 4096;

// The stream callbacks libwavpack reads a file through; `id` is a StreamFile.
StreamFile& fileOf(void* id) {
    return *static_cast<StreamFile*>(id);
}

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

int seekBy(void* id, int64_t delta, int mode) {
    StreamFile& file = fileOf(id);
    const int64_t base = mode == SEEK_SET   ? 0
                         : mode == SEEK_CUR ? static_cast<int64_t>(file.position())
                                            : static_cast<int64_t>(file.size());
    return seekTo(id, base + delta);
}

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

// The file, its correction file when one is beside, and libwavpack's context.
struct WavPackPcmReader::Decoder {
    StreamFile file;
    StreamFile correction;
    WavpackContext* context = nullptr;
    WavPackFormat format;
    std::vector<int32_t> samples; // one unpacking's, both channels
    Md5 md5;                      // of a whole file's audio, as it is given

    ~Decoder() {
        if (context != nullptr)
            WavpackCloseFile(context);
    }

    Outcome open(const std::string& path) {
        if (!file.open(path))
            return Outcome::failure(file.error());
        const std::string correctionPath = withExtension(path, ".wvc");
        StreamFile* corrections = nullptr;
        if (correction.open(correctionPath)) {
            corrections = &correction;
            format.correctionPath = correctionPath;
        }
        char reason[80] = "";
        context = WavpackOpenFileInputEx64(&kStreamReader, &file, corrections, reason,
                                           corrections ? OPEN_WVC : 0, 0);
        if (context == nullptr)
            return Outcome::failure(
                path + " cannot be read as WavPack: " + (reason[0] ? reason : "no reason given"));
        const int mode = WavpackGetMode(context);
        format.sampleRate = WavpackGetSampleRate(context);
        format.channels = static_cast<uint32_t>(WavpackGetNumChannels(context));
        format.bitsPerSample = static_cast<uint32_t>(WavpackGetBitsPerSample(context));
        format.floatingPoint = (mode & MODE_FLOAT) != 0;
        format.lossless = (mode & MODE_LOSSLESS) != 0;
        format.hybrid = (mode & MODE_HYBRID) != 0;
        const int64_t frames = WavpackGetNumSamples64(context);
        format.frames = frames > 0 ? static_cast<uint64_t>(frames) : 0;
        unsigned char signature[16] = {};
        format.hasSignature = WavpackGetMD5Sum(context, signature) != 0;
        if (!format.hybrid || !format.lossless)
            format.correctionPath.clear(); // not used
        return Outcome::success();
    }
};

bool WavPackFormat::isCdAudio() const {
    return bitsPerSample == 16 && channels == kCdChannels && sampleRate == kCdSampleRate &&
           !floatingPoint;
}

std::string WavPackFormat::describe() const {
    return describeAudioShape(bitsPerSample, channels, sampleRate, floatingPoint);
}

Outcome readWavPackFormat(const std::string& path, WavPackFormat& format) {
    WavPackPcmReader::Decoder decoder;
    const Outcome opened = decoder.open(path);
    if (opened.ok)
        format = decoder.format;
    return opened;
}

WavPackPcmReader::WavPackPcmReader(std::string path, uint64_t firstFrame, uint64_t frameCount)
    : DecodedRun(std::move(path), firstFrame, frameCount) {}

WavPackPcmReader::~WavPackPcmReader() = default;

bool WavPackPcmReader::start() {
    decoder_ = std::make_unique<Decoder>();
    Decoder& d = *decoder_;
    const Outcome opened = d.open(path());
    if (!opened.ok)
        return failWith(opened.error);
    if (!d.format.isCdAudio() || !d.format.lossless)
        return failWith(path() + " is not lossless 16-bit stereo at 44100 Hz");
    if (!fitsIn(d.format.frames))
        return false;
    if (firstFrame() > 0 && !WavpackSeekSample64(d.context, static_cast<int64_t>(firstFrame())))
        return fail("the file cannot be searched for it", firstFrame());
    return true;
}

bool WavPackPcmReader::decode(uint32_t* frames, size_t wanted, size_t& got) {
    Decoder& d = *decoder_;
    if (wanted > kUnpackFrames)
        wanted = kUnpackFrames;
    d.samples.resize(wanted * 2);
    const int errorsBefore = WavpackGetNumErrors(d.context);
    got = WavpackUnpackSamples(d.context, d.samples.data(), static_cast<uint32_t>(wanted));
    if (WavpackGetNumErrors(d.context) != errorsBefore)
        return fail("a block's checksum does not match its audio (the audio is damaged)",
                    position());
    if (got == 0)
        return fail(endedEarly(d.format.frames), position());
    for (size_t i = 0; i < got; ++i)
        frames[i] = static_cast<uint16_t>(d.samples[2 * i]) |
                    static_cast<uint32_t>(static_cast<uint16_t>(d.samples[2 * i + 1])) << 16;
    if (wholeFile(d.format.frames) && d.format.hasSignature)
        d.md5.add(reinterpret_cast<const uint8_t*>(frames), got * kBytesPerFrame);
    return true;
}

// A whole file's signature, checked against all of its audio.
bool WavPackPcmReader::finish(bool& signatureChecked) {
    Decoder& d = *decoder_;
    if (!wholeFile(d.format.frames) || !d.format.hasSignature)
        return true;
    unsigned char stored[16] = {};
    WavpackGetMD5Sum(d.context, stored);
    const Md5Digest computed = d.md5.finish();
    if (!std::equal(computed.begin(), computed.end(), stored))
        return fail(signatureMismatch(), endFrame());
    signatureChecked = true;
    return true;
}
