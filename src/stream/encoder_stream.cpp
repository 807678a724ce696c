// Placeholder until the stream lands: set-up refuses, so no stream exists.
#include "encoder_stream.h"

// plugInNumber starts at 0, the one value that the guards of MVR_WriteBuffer and MVR_CloseStream
// let through.
EncoderStream::EncoderStream(int32_t index)
    : plugInNumber(0), formatIndex(index), samplesHeld(0), chunkSamples(0), outputFile(nullptr),
      encoderHandle(0), pcmBuffer(nullptr), mp3Buffer(nullptr), config{}, tagRecordSize(0),
      title{}, album{}, artist{}, genre{} {}

EncoderStream::~EncoderStream() { outputFile = nullptr; }

ResultCode EncoderStream::init(const char*, const TrackTagInfo*, HKEY) { return Failed; }
ResultCode EncoderStream::writeFrames(int32_t, const uint32_t*) { return WriteError; }
ResultCode EncoderStream::close() { return WriteError; }

// streamSlot is not written, so the host's variable keeps its earlier value and only the result
// tells of the refusal.
ResultCode createStream(const char*, int32_t, HKEY, const TrackTagInfo*, StreamHandle*) {
    return Failed;
}
ResultCode destroyStream(StreamHandle*) { return Failed; }
