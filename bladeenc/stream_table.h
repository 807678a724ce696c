// The library's open streams, found by handle. A handle carries a marker, a
// slot and that slot's use count, so a closed handle, a reused slot's old
// handle, or a stray number are told apart from an open stream.
#pragma once

#include "encoder/encoder_library.h"

#include <cstdint>

class LameStream;

constexpr uint32_t kStreamTableCapacity = 64;

// Takes ownership; false (and the stream deleted) when every slot is in use.
bool registerStream(LameStream* stream, EncoderStreamHandle& handle);

// nullptr for a handle that names no open stream.
LameStream* findStream(EncoderStreamHandle handle);

// Removes and deletes the stream; false for a handle that names no open stream.
bool releaseStream(EncoderStreamHandle handle);
