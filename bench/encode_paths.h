// The two ways the benchmark encodes the same frames, each fed in blocks of
// one CD sector (588 frames) as the host program feeds the plug-in, each
// timed from stream set-up to close and writing its MP3 to a file.
#pragma once

#include "../host/plugin_library.h"
#include "../src/encoder/encoder_library.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kBenchBlockFrames = 588;
constexpr int32_t kBenchFormatIndex = 16; // 128 kbit/s stereo; joint stereo by default

struct EncoderEntryPoints {
    BeInitStreamFn initStream;
    BeEncodeChunkFn encodeChunk;
    BeDeinitStreamFn deinitStream;
    BeCloseStreamFn closeStream;
};

// Seconds taken, or a negative value after printing what failed.
// (a) Vantrel.dll's MVR_InitStream, MVR_WriteBuffer per block, MVR_CloseStream.
double encodeThroughPlugIn(const PlugInExports& plugIn, HKEY settingsKey,
                           const std::vector<uint32_t>& frames, const std::string& outputPath);
// (b) BLADEENC.DLL directly: blocks gathered into the library's chunks.
double encodeStraight(const EncoderEntryPoints& encoder, const std::vector<uint32_t>& frames,
                      const std::string& outputPath);

double secondsNow();
