// Reads the header of a RIFF/WAVE file: where its PCM data lies and in what
// format. Takes bytes, not a file, so that it can be tested and fuzzed without
// Windows; every read is bounds-checked against the bytes it was given.
#pragma once

#include "core/outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What a WAVE file was read to be, up to its data; what parseWav reports
// when it fails is not to be relied on.
struct WavInfo {
    uint16_t formatTag = 0; // 1 PCM, 3 IEEE float, 0xFFFE extensible (then subFormat)
    uint16_t subFormat = 0; // the first two bytes of the extensible sub-format GUID
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;    // bytes a frame
    uint16_t bitsPerSample = 0; // the bits a sample carries
    uint16_t containerBits = 0; // the bits it is stored in (more in some extensible files)
    uint64_t dataOffset = 0;    // byte offset of the first sample frame in the file
    uint64_t declaredBytes = 0; // the data chunk's size as its header gives it
    uint64_t dataBytes = 0;     // what the file really holds, whole frames only
    // Where a chunk would begin after the data chunk, when the data chunk
    // declares fewer bytes than the file holds after it; set when those bytes
    // were not among the ones given, for checkWavTrailer.
    uint64_t trailerOffset = 0;

    // 16-bit PCM, two channels, 44100 Hz: what the plug-in takes.
    bool isCdAudio() const;
    // "24-bit mono PCM at 48000 Hz" and the like.
    std::string describe() const;
    // For PCM and floating point, where the fmt chunk contradicts itself:
    // a frame size (block align) that is not its channels' samples, or (when
    // that is right) bytes per second that are not its rate's frames. ""
    // when it agrees.
    std::string frameFault() const;
    std::string rateFault() const;
};

// header: the first `size` bytes of a file whose full length is fileSize
// (size may be less than fileSize: the data chunk itself need not be there,
// only the chunks before it and its 8-byte header). Fails, saying what is
// wrong, unless the bytes are a WAVE file read up to its data; warns of what
// the caller should tell the user: a truncated data chunk, a partial last frame, bytes after a data
// chunk that declares fewer.
Outcome parseWav(const uint8_t* header, size_t size, uint64_t fileSize, WavInfo& info);

// A data chunk that declares fewer bytes than follow it is taken as it
// declares. When it is the file's last chunk (no chunk header follows the
// declared bytes), the rest is audio its writer did not count: a warning of
// `parsed` then names both sizes. `bytes` are what the file holds at
// info.trailerOffset (8 are enough); clears trailerOffset.
void checkWavTrailer(const uint8_t* bytes, size_t size, uint64_t fileSize, WavInfo& info,
                     Outcome& parsed);

// The whole file in memory.
inline Outcome parseWav(const uint8_t* bytes, size_t size, WavInfo& info) {
    return parseWav(bytes, size, size, info);
}
