// Sample intake: the host's frames go into pcmBuffer a run at a time, and
// each chunk that fills is encoded and its output appended to the file.
#include "stream/encoder_stream.h"

#include "stream/mono_mix.h"
#include "base/format_catalogue.h"
#include "base/module_state.h"
#include "base/plugin_message.h"

#include <cstring>

namespace {

const char* encoderFailureText(int32_t result) {
    switch (result) {
    case kEncoderInvalidFormat:
        return "Invalid Format";
    case kEncoderInvalidFormatParameters:
        return "Invalid Format Parameters";
    case kEncoderNoMoreHandles:
        return "No more Handles";
    case kEncoderInvalidHandle:
        return "Invalid Handle";
    default:
        return "Unknown BladeEnc Error";
    }
}

} // namespace

uint32_t EncoderStream::takeFrames(const uint32_t* frames, uint32_t frameCount) {
    const uint32_t room = chunkSamples - samplesHeld;
    if (formatIsStereo(formatIndex)) {
        // A frame in memory is already left then right, little-endian: the
        // interleaved layout the encoder takes. room is even (set-up refuses
        // an odd stereo chunk), so the buffer fills on a frame boundary.
        uint32_t run = room / 2;
        if (run > frameCount)
            run = frameCount;
        std::memcpy(pcmBuffer.get() + samplesHeld, frames, run * sizeof(uint32_t));
        samplesHeld += 2 * run;
        return run;
    }
    const uint32_t run = room < frameCount ? room : frameCount;
    mixFramesToMono(frames, run, pcmBuffer.get() + samplesHeld);
    samplesHeld += run;
    return run;
}

ResultCode EncoderStream::writeFrames(int32_t frameCount, const uint32_t* frames) {
    if (frameCount <= 0)
        return Ok;
    uint32_t position = 0;
    const uint32_t total = static_cast<uint32_t>(frameCount);
    do {
        // A chunk left pending by a failed call is full already and takes
        // nothing before it is offered to the encoder again.
        position += takeFrames(frames + position, total - position);
        if (samplesHeld < chunkSamples)
            break;
        uint32_t bytesWritten = 0;
        const int32_t result = encoderApi().beEncodeChunk(
            encoder.handle(), samplesHeld, pcmBuffer.get(), mp3Buffer.get(), &bytesWritten);
        if (result != kEncoderOk) {
            showPlugInMessage(encoderFailureText(result));
            return WriteError;
        }
        if (!appendEncoderOutput(bytesWritten))
            return WriteError; // the chunk stays held and is encoded again
        samplesHeld = 0;
    } while (position < total);
    return Ok;
}
