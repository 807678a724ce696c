// What the plug-in and BLADEENC.DLL exchange: the two records, the result
// codes and the five entry points' signatures (their names: entry_points.h).
// Shared by the plug-in, our encoder library and its test double, so that all
// three agree on every byte.
#pragma once

#include "calling_convention.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Stream configuration passed to beInitStream; 27 bytes, no gaps.
struct EncoderConfig {
    uint32_t configKind;   // 0: MP3
    uint32_t sampleRate;   // 44100
    uint8_t mode;          // EncoderMode
    uint16_t bitrate;      // kbit/s
    uint32_t privateBit;   // 0 or 1
    uint32_t crcEnabled;   // 0 or 1
    uint32_t copyrightBit; // 0 or 1
    uint32_t originalBit;  // 0 or 1
};

// Version data filled by beVersion. The plug-in always provides the full size.
struct EncoderVersion {
    uint8_t dllMajorVersion;
    uint8_t dllMinorVersion;
    uint8_t engineMajorVersion;
    uint8_t engineMinorVersion;
    uint8_t releaseDay;
    uint8_t releaseMonth;
    uint16_t releaseYear;
    char homepage[260]; // NUL-terminated
};

#pragma pack(pop)

static_assert(sizeof(EncoderConfig) == 27, "EncoderConfig is 27 packed bytes");
static_assert(offsetof(EncoderConfig, mode) == 8, "EncoderConfig.mode at 8");
static_assert(offsetof(EncoderConfig, bitrate) == 9, "EncoderConfig.bitrate at 9");
static_assert(offsetof(EncoderConfig, privateBit) == 11, "EncoderConfig.privateBit at 11");
static_assert(offsetof(EncoderConfig, originalBit) == 23, "EncoderConfig.originalBit at 23");
static_assert(sizeof(EncoderVersion) == 268, "EncoderVersion is 268 bytes");
static_assert(offsetof(EncoderVersion, releaseYear) == 6, "EncoderVersion.releaseYear at 6");
static_assert(offsetof(EncoderVersion, homepage) == 8, "EncoderVersion.homepage at 8");

enum EncoderConfigKind : uint32_t { kConfigKindMp3 = 0 };

enum EncoderMode : uint8_t {
    kModeJointStereo = 0,
    kModeTwoChannelStereo = 2,
    kModeMono = 3,
};

// Results of the library's entry points. Any other nonzero value is a failure
// of another kind; our library reports those as kEncoderEngineFailure.
enum EncoderResult : int32_t {
    kEncoderOk = 0,
    kEncoderInvalidFormat = 1,
    kEncoderInvalidFormatParameters = 2,
    kEncoderNoMoreHandles = 3,
    kEncoderInvalidHandle = 4,
    // LAME refused a call, or a stream was asked to encode or flush after
    // its flush.
    kEncoderEngineFailure = 5,
};

using EncoderStreamHandle = uint32_t;

// Opens an encoder stream. samplesPerChunk counts 16-bit samples of all
// channels; outputSize is the most any later call writes into its output area.
using BeInitStreamFn = int32_t(VANTREL_CALL*)(const EncoderConfig* config,
                                              uint32_t* samplesPerChunk, uint32_t* outputSize,
                                              EncoderStreamHandle* stream);
using BeEncodeChunkFn = int32_t(VANTREL_CALL*)(EncoderStreamHandle stream, uint32_t sampleCount,
                                               const int16_t* samples, uint8_t* output,
                                               uint32_t* bytesWritten);
using BeDeinitStreamFn = int32_t(VANTREL_CALL*)(EncoderStreamHandle stream, uint8_t* output,
                                                uint32_t* bytesWritten);
using BeCloseStreamFn = int32_t(VANTREL_CALL*)(EncoderStreamHandle stream);
using BeVersionFn = void(VANTREL_CALL*)(EncoderVersion* version);

// The library's file name as the plug-in loads it.
constexpr const char kEncoderLibraryName[] = "BLADEENC.DLL";
