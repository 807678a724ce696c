// Sizes and codes of this library's side of the encoder interface that the
// plug-in learns only at run time.
#pragma once

#include "encoder/encoder_library.h"

#include <cstdint>

// One chunk is one MPEG-1 Layer III frame's worth of audio per channel.
constexpr uint32_t kFramesPerChunk = 1152;

// LAME's documented worst case for one call: 1.25 bytes per sample of a
// channel plus 7200; its flush needs 7200. A chunk never holds more than
// kFramesPerChunk per channel, so this bounds every call.
constexpr uint32_t kOutputAreaBytes = kFramesPerChunk * 5 / 4 + 7200;
static_assert(kOutputAreaBytes >= 7200, "the flush needs 7200 bytes");

constexpr uint32_t kSupportedSampleRate = 44100;
