// What the host writes through the echoing encoder double: the PCM it fed
// in, then the ID3v1 tag. Shared by the host's command tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

constexpr size_t kSector = 588; // frames of one CD sector
constexpr uint8_t kGenreRock = 17;
constexpr uint8_t kNoGenre = 255;

// The 128-byte ID3v1 tag with the texts (ANSI bytes) cut to 30 bytes.
Bytes tag(const std::string& title, const std::string& artist, const std::string& album,
          uint8_t genre);
// `count` frames of 16-bit stereo PCM from frame `first`.
Bytes frames(const Bytes& pcm, size_t first, size_t count);
Bytes operator+(Bytes a, const Bytes& b);
Bytes textBytes(const std::string& text);
// A WAV file of 16-bit stereo PCM at 44100 Hz.
Bytes cdWav(const Bytes& pcm);

bool contains(const std::string& text, const std::string& part);
