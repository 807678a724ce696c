// One output file: set-up, sample intake and close around an encoder stream of
// BLADEENC.DLL. The host holds the object's address as its stream handle.
#pragma once

#include "encoder/encoder_library.h"
#include "plugin/host_interface.h"
#include "plugin/result_code.h"
#include "stream/stream_resources.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>

// A plain class with no virtual functions, so that its first 32 bits are
// plugInNumber: the stream entry points' guards read a handle that way.
class EncoderStream {
  public:
    explicit EncoderStream(int32_t formatIndex);

    EncoderStream(const EncoderStream&) = delete;
    EncoderStream& operator=(const EncoderStream&) = delete;

    ResultCode init(const char* outputFileName, const TrackTagInfo* tagInfo, HKEY settingsKey);
    ResultCode writeFrames(int32_t frameCount, const uint32_t* frames);
    ResultCode close();

    uint32_t plugInNumber;
    int32_t formatIndex;
    uint32_t samplesHeld;
    uint32_t chunkSamples;
    // Destroyed in the reverse order: the encoder stream first, then the
    // buffers, then the file.
    OwnedOutputFile outputFile;
    std::unique_ptr<uint8_t[]> mp3Buffer;
    std::unique_ptr<int16_t[]> pcmBuffer;
    OwnedEncoderStream encoder;
    EncoderConfig config;
    uint32_t tagRecordSize;
    char title[260];
    char album[260];
    char artist[260];
    char genre[260];

  private:
    // Appends byteCount bytes of mp3Buffer to the file in one write; true
    // when all of them were stored (0 bytes write nothing and succeed).
    bool appendEncoderOutput(uint32_t byteCount);
    // Moves frames into pcmBuffer until it is full or they run out; returns
    // how many frames were taken.
    uint32_t takeFrames(const uint32_t* frames, uint32_t frameCount);
};

static_assert(offsetof(EncoderStream, plugInNumber) == 0, "plugInNumber is the first field");

// The host's opaque handle is the stream's address.
inline EncoderStream* streamBehind(StreamHandle handle) {
    return reinterpret_cast<EncoderStream*>(handle);
}
inline StreamHandle handleOf(EncoderStream* stream) {
    return reinterpret_cast<StreamHandle>(stream);
}

// MVR_InitStream past its guards. On Ok the new stream's address is stored
// through streamSlot; on any other result the stream is destroyed, its owners
// release what set-up acquired, and the slot keeps its value.
ResultCode createStream(const char* outputFileName, int32_t formatIndex, HKEY settingsKey,
                        const TrackTagInfo* tagInfo, StreamHandle* streamSlot);

// MVR_CloseStream past its guards: closes and frees the stream, returns the
// close's result. The slot keeps its (now dangling) value.
ResultCode destroyStream(StreamHandle* streamSlot);
