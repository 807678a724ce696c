// One encoder stream on LAME: set up for exactly the frame headers the
// config asks for, fed chunks of interleaved samples, flushed once.
#pragma once

#include "encoder/encoder_library.h"

#include <lame/lame.h>

#include <cstdint>

class LameStream {
  public:
    // nullptr when LAME cannot be set up for the config (already checked by
    // checkEncoderConfig) or no memory can be had.
    static LameStream* open(const EncoderConfig& config);
    ~LameStream();
    LameStream(const LameStream&) = delete;
    LameStream& operator=(const LameStream&) = delete;

    uint32_t samplesPerChunk() const;

    // sampleCount counts the samples of all channels, at most one chunk and a
    // whole number of frames; output has room for kOutputAreaBytes.
    int32_t encode(uint32_t sampleCount, const int16_t* samples, uint8_t* output,
                   uint32_t& bytesWritten);
    // The last frames; the stream takes no samples afterwards.
    int32_t flush(uint8_t* output, uint32_t& bytesWritten);

  private:
    LameStream(lame_global_flags* flags, int channels) : flags_(flags), channels_(channels) {}

    lame_global_flags* flags_;
    int channels_;
    bool flushed_ = false;
};
