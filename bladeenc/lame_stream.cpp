#include "lame_stream.h"

#include "config_check.h"
#include "library_limits.h"

#include <cstdarg>
#include <new>

namespace {

// LAME reports to stderr by default; inside a host's process nobody reads
// it, and a GUI host may have none.
void discardReport(const char*, va_list) {}

MPEG_mode lameMode(uint8_t mode) {
    switch (mode) {
    case kModeMono:
        return MONO;
    case kModeTwoChannelStereo:
        // LAME cannot code dual channel; plain stereo keeps the channels
        // apart (no mid/side) the way dual channel would.
        return STEREO;
    default:
        return JOINT_STEREO;
    }
}

bool configure(lame_global_flags* flags, const EncoderConfig& config) {
    lame_set_errorf(flags, discardReport);
    lame_set_debugf(flags, discardReport);
    lame_set_msgf(flags, discardReport);

    lame_set_num_channels(flags, channelCount(config));
    lame_set_in_samplerate(flags, static_cast<int>(config.sampleRate));
    // Left to itself LAME resamples the low bitrates to MPEG-2 rates.
    lame_set_out_samplerate(flags, static_cast<int>(config.sampleRate));
    lame_set_mode(flags, lameMode(config.mode));
    lame_set_VBR(flags, vbr_off);
    lame_set_brate(flags, config.bitrate);

    lame_set_extension(flags, static_cast<int>(config.privateBit));
    lame_set_error_protection(flags, static_cast<int>(config.crcEnabled));
    lame_set_copyright(flags, static_cast<int>(config.copyrightBit));
    lame_set_original(flags, static_cast<int>(config.originalBit));

    // The caller appends our output and never seeks back: no Info frame to
    // be filled in later, and no tag of LAME's own.
    lame_set_bWriteVbrTag(flags, 0);
    lame_set_write_id3tag_automatic(flags, 0);

    if (lame_init_params(flags) < 0)
        return false;
    // What LAME settled on must be what was asked, or the headers would lie.
    return lame_get_version(flags) == 1 &&
           lame_get_out_samplerate(flags) == static_cast<int>(config.sampleRate) &&
           lame_get_brate(flags) == config.bitrate;
}

} // namespace

LameStream* LameStream::open(const EncoderConfig& config) {
    lame_global_flags* flags = lame_init();
    if (flags == nullptr)
        return nullptr;
    if (!configure(flags, config)) {
        lame_close(flags);
        return nullptr;
    }
    LameStream* stream = new (std::nothrow) LameStream(flags, channelCount(config));
    if (stream == nullptr)
        lame_close(flags);
    return stream;
}

LameStream::~LameStream() {
    lame_close(flags_);
}

uint32_t LameStream::samplesPerChunk() const {
    return kFramesPerChunk * static_cast<uint32_t>(channels_);
}

int32_t LameStream::encode(uint32_t sampleCount, const int16_t* samples, uint8_t* output,
                           uint32_t& bytesWritten) {
    bytesWritten = 0;
    if (flushed_)
        return kEncoderEngineFailure;
    if (sampleCount > samplesPerChunk() || sampleCount % static_cast<uint32_t>(channels_) != 0)
        return kEncoderInvalidFormatParameters;
    if (sampleCount == 0)
        return kEncoderOk;

    // LAME counts samples per channel.
    const int frames = static_cast<int>(sampleCount) / channels_;
    int produced;
    if (channels_ == 1) {
        // The plug-in has mixed already: LAME gets the one channel twice and,
        // set to one channel, codes it without mixing again.
        produced = lame_encode_buffer(flags_, samples, samples, frames, output,
                                      static_cast<int>(kOutputAreaBytes));
    } else {
        // LAME only reads the interleaved samples; its declaration lacks const.
        produced = lame_encode_buffer_interleaved(flags_, const_cast<int16_t*>(samples), frames,
                                                  output, static_cast<int>(kOutputAreaBytes));
    }
    if (produced < 0)
        return kEncoderEngineFailure;
    bytesWritten = static_cast<uint32_t>(produced);
    return kEncoderOk;
}

int32_t LameStream::flush(uint8_t* output, uint32_t& bytesWritten) {
    bytesWritten = 0;
    if (flushed_)
        return kEncoderEngineFailure;
    flushed_ = true;
    const int produced = lame_encode_flush(flags_, output, static_cast<int>(kOutputAreaBytes));
    if (produced < 0)
        return kEncoderEngineFailure;
    bytesWritten = static_cast<uint32_t>(produced);
    return kEncoderOk;
}
