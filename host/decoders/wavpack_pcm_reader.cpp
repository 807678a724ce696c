/*
 * Decodes a run of WavPack frames into packed 32-bit stereo frames. Starting creates the decoder
 * the other steps rely on, checks the format and the run's range, and seeks; each decoding step
 * then unpacks one buffer and, for a whole file with a signature, feeds the MD5. Finishing
 * compares that MD5 with the stored one.
 */
#include "decoders/wavpack_pcm_reader.h"

#include "decoders/md5.h"
#include "cd_audio.h"

#include <wavpack/wavpack.h>

#include <algorithm>
#include <vector>

namespace {

// Frames unpacked at a time, both channels in one buffer.
constexpr size_t kUnpackFrames = 4096;

} // namespace

// The file, its correction file when one is beside, and libwavpack's context.
struct WavPackPcmReader::Decoder {
    // Declared before `wavpack` and so destroyed after it: the context closes while the stream it
    // reads through still exists.
    StreamFile file;
    WavPackFile wavpack;
    std::vector<int32_t> samples; // one unpacking's, both channels
    Md5 md5;                      // of a whole file's audio, as it is given

    Outcome open(const std::string& path) {
        if (!file.open(path))
            return Outcome::failure(file.error());
        return wavpack.open(file, path, false);
    }
    WavpackContext* context() const { return wavpack.context(); }
    const WavPackFormat& format() const { return wavpack.format(); }
};

WavPackPcmReader::WavPackPcmReader(std::string path, uint64_t firstFrame, uint64_t frameCount)
    : DecodedRun(std::move(path), firstFrame, frameCount) {}

WavPackPcmReader::~WavPackPcmReader() = default;

bool WavPackPcmReader::start() {
    decoder_ = std::make_unique<Decoder>();
    Decoder& d = *decoder_;
    const Outcome opened = d.open(path());
    if (!opened.ok)
        return failWith(opened.error);
    // decode packs two 16-bit samples into each frame without converting, so another shape of
    // audio would come out wrong.
    if (!d.format().isCdAudio() || !d.format().lossless)
        return failWith(path() + " is not lossless 16-bit stereo at 44100 Hz");
    if (!fitsIn(d.format().frames))
        return false;
    if (firstFrame() > 0 && !WavpackSeekSample64(d.context(), static_cast<int64_t>(firstFrame())))
        return fail("the file cannot be searched for it", firstFrame());
    return true;
}

bool WavPackPcmReader::decode(uint32_t* frames, size_t wanted, size_t& got) {
    Decoder& d = *decoder_;
    // The caller can get fewer frames than it asked for: 10000 wanted gives at most 4096 from this
    // call.
    if (wanted > kUnpackFrames)
        wanted = kUnpackFrames;
    d.samples.resize(wanted * 2);
    // The library's count runs on over the whole context, so only a rise during this unpacking
    // marks this audio as damaged.
    const int errorsBefore = WavpackGetNumErrors(d.context());
    got = WavpackUnpackSamples(d.context(), d.samples.data(), static_cast<uint32_t>(wanted));
    if (WavpackGetNumErrors(d.context()) != errorsBefore)
        return fail("a block's checksum does not match its audio (the audio is damaged)",
                    position());
    if (got == 0)
        return fail(endedEarly(d.format().frames), position());
    // The first channel goes in the low half, the second in the high. The cast to uint16_t keeps a
    // negative sample's sign bits out of the other half: -1 and 1 give 0x0001FFFF.
    for (size_t i = 0; i < got; ++i)
        frames[i] = static_cast<uint16_t>(d.samples[2 * i]) |
                    static_cast<uint32_t>(static_cast<uint16_t>(d.samples[2 * i + 1])) << 16;
    // The signature covers all of the audio, so a run over part of the file cannot be checked
    // against it.
    if (wholeFile(d.format().frames) && d.format().hasSignature)
        d.md5.add(reinterpret_cast<const uint8_t*>(frames), got * kBytesPerFrame);
    return true;
}

// A whole file's signature, checked against all of its audio.
bool WavPackPcmReader::finish(bool& signatureChecked) {
    Decoder& d = *decoder_;
    if (!wholeFile(d.format().frames) || !d.format().hasSignature)
        return true;
    unsigned char stored[16] = {};
    WavpackGetMD5Sum(d.context(), stored);
    const Md5Digest computed = d.md5.finish();
    if (!std::equal(computed.begin(), computed.end(), stored))
        return fail(signatureMismatch(), endFrame());
    // Set only on a match; the early return above leaves the caller's value as it was.
    signatureChecked = true;
    return true;
}
