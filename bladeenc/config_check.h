// Which EncoderConfig values this library encodes, and the result code for
// the first one it does not.
#pragma once

#include "encoder/encoder_library.h"

// kEncoderOk, kEncoderInvalidFormat (not MP3 at 44100 Hz) or
// kEncoderInvalidFormatParameters (mode, bitrate or a flag out of range).
int32_t checkEncoderConfig(const EncoderConfig& config);

// 1 for mono, 2 for both stereo modes; only for a config that passed the check.
int channelCount(const EncoderConfig& config);
