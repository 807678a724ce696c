// The frame that encoders put before the audio of an MP3 file to say what
// the frames' headers cannot: a Xing header ("Xing" for VBR, "Info" for CBR)
// with the frame and byte counts, and LAME's extension of it with the
// encoder delay and padding that a gapless decoder drops; or Fraunhofer's
// VBRI header. The frame holds no audio. Takes the frame's bytes; every read
// is bounds-checked.
#pragma once

#include "formats/mp3_frames.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct LameExtension {
    std::string encoder;     // "LAME3.100", as given (nine bytes)
    int vbrMethod = 0;       // 1 CBR, 2 ABR, 3-6 VBR (LAME's numbering)
    uint32_t delay = 0;      // samples the encoder put before the audio
    uint32_t padding = 0;    // samples after it, the decoder's own delay included
    uint32_t musicBytes = 0; // from the info frame's start to the last frame's end
    uint16_t musicCrc = 0;
    bool crcMatches = false; // the extension's own CRC over the bytes before it
};

struct Mp3InfoFrame {
    std::string kind;               // "Xing", "Info" or "VBRI"
    std::optional<uint32_t> frames; // the audio frames after this one
    std::optional<uint32_t> bytes;  // the stream's bytes (whose start varies by encoder)
    bool hasToc = false;
    std::optional<uint32_t> quality;
    uint32_t vbriDelay = 0; // VBRI's encoder delay
    std::optional<LameExtension> lame;
};

// The header of the first frame and its bytes (as many of them as there are);
// nothing when it holds no info header.
std::optional<Mp3InfoFrame> readMp3InfoFrame(const Mp3FrameHeader& header, const uint8_t* frame,
                                             size_t size);

// CRC-16 as LAME's extension uses it (polynomial 0x8005, reflected, from 0).
uint16_t lameCrc16(const uint8_t* bytes, size_t size, uint16_t crc = 0);
