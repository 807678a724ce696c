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
#include <vector>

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

// The Info frame that goes before a CBR stream's frames so that a gapless
// decoder gives back the track's own samples: fed the stream's frames one by
// one, it counts them, makes the seek table and the CRC of the music, and
// then lays out the frame (Xing's four fields, LAME's extension).
class InfoFrameBuilder {
  public:
    // Each audio frame whole, in order. The Info frame takes the first's
    // version, rate and mode, no CRC, and its bitrate (or the least one that
    // holds the Info frame's fields).
    void addFrame(const uint8_t* frame, size_t size);

    // delay: the samples the encoder put first; samples: the track's own
    // per channel; encoder: the nine bytes naming it (lameEncoderTag). Empty
    // when no frame was fed or the frames hold fewer samples than delay and
    // track together.
    std::vector<uint8_t> frame(uint32_t delay, uint64_t samples, const std::string& encoder) const;

  private:
    uint8_t firstHeader_[4] = {};
    Mp3FrameHeader first_{};
    std::vector<uint64_t> offsets_; // each frame's, from the first's start
    uint64_t bytes_ = 0;
    uint64_t samples_ = 0;
    uint16_t musicCrc_ = 0;
};

// LAME's short version as its extension names the encoder, nine bytes:
// "LAME3.100", and "LAME3.99r" for a release whose number is shorter.
std::string lameEncoderTag(unsigned major, unsigned minor);

// CRC-16 as LAME's extension uses it (polynomial 0x8005, reflected, from 0).
uint16_t lameCrc16(const uint8_t* bytes, size_t size, uint16_t crc = 0);
