// The five exported entry points. Each one checks every pointer and handle
// it is given, so a caller's mistake is answered with a result code, never
// with a crash. Exported undecorated through the .def file the build writes
// from the interface's list.
#include "config_check.h"
#include "lame_stream.h"
#include "library_limits.h"
#include "library_version.h"
#include "stream_table.h"

#include "encoder/entry_points.h"

#include <type_traits>

extern "C" {

int32_t VANTREL_CALL beInitStream(const EncoderConfig* config, uint32_t* samplesPerChunk,
                                  uint32_t* outputSize, EncoderStreamHandle* stream) {
    if (config == nullptr || samplesPerChunk == nullptr || outputSize == nullptr ||
        stream == nullptr)
        return kEncoderInvalidFormatParameters;
    const int32_t verdict = checkEncoderConfig(*config);
    if (verdict != kEncoderOk)
        return verdict;

    LameStream* opened = LameStream::open(*config);
    if (opened == nullptr)
        return kEncoderEngineFailure;
    const uint32_t chunk = opened->samplesPerChunk();
    EncoderStreamHandle handle = 0;
    if (!registerStream(opened, handle))
        return kEncoderNoMoreHandles;

    *samplesPerChunk = chunk;
    *outputSize = kOutputAreaBytes;
    *stream = handle;
    return kEncoderOk;
}

int32_t VANTREL_CALL beEncodeChunk(EncoderStreamHandle stream, uint32_t sampleCount,
                                   const int16_t* samples, uint8_t* output,
                                   uint32_t* bytesWritten) {
    LameStream* encoder = findStream(stream);
    if (encoder == nullptr)
        return kEncoderInvalidHandle;
    if (output == nullptr || bytesWritten == nullptr || (samples == nullptr && sampleCount > 0))
        return kEncoderInvalidFormatParameters;
    return encoder->encode(sampleCount, samples, output, *bytesWritten);
}

int32_t VANTREL_CALL beDeinitStream(EncoderStreamHandle stream, uint8_t* output,
                                    uint32_t* bytesWritten) {
    LameStream* encoder = findStream(stream);
    if (encoder == nullptr)
        return kEncoderInvalidHandle;
    if (output == nullptr || bytesWritten == nullptr)
        return kEncoderInvalidFormatParameters;
    return encoder->flush(output, *bytesWritten);
}

int32_t VANTREL_CALL beCloseStream(EncoderStreamHandle stream) {
    return releaseStream(stream) ? kEncoderOk : kEncoderInvalidHandle;
}

void VANTREL_CALL beVersion(EncoderVersion* version) {
    if (version != nullptr)
        fillLibraryVersion(*version);
}

} // extern "C"

// Each entry point has exactly the signature the interface gives it.
#define VANTREL_CHECK_ENTRY_POINT_TYPE(name, Fn)                                                   \
    static_assert(std::is_same<decltype(&name), Fn>::value, #name " has the interface's type");
VANTREL_ENCODER_ENTRY_POINTS(VANTREL_CHECK_ENTRY_POINT_TYPE)
#undef VANTREL_CHECK_ENTRY_POINT_TYPE
