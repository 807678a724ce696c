// What the host should write through the echoing encoder double: the PCM it
// was fed, byte for byte, then the ID3v1 tag. Helpers that build the expected
// bytes from the input files' regions.
#pragma once

#include "cd_audio.h"
#include "support/oracle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

constexpr size_t kSector = kFramesPerSector; // frames
constexpr uint8_t kGenreRock = 17;
constexpr uint8_t kNoGenre = oracle::kNoGenre;

// The 128-byte tag with the texts cut to their 30-byte fields.
Bytes tag(const std::string& title, const std::string& artist, const std::string& album,
          uint8_t genre);
// `count` frames from frame `first` on.
Bytes frames(const Bytes& pcm, size_t first, size_t count);
Bytes operator+(Bytes a, const Bytes& b);
Bytes textBytes(const std::string& text);
// 16-bit stereo PCM at 44100 Hz as a canonical WAV file.
Bytes cdWav(const Bytes& pcm);
// A position of `sectors` sectors as a cue sheet's INDEX line gives it: mm:ss:ff.
std::string cueTime(size_t sectors);

bool contains(const std::string& text, const std::string& part);
// How many times `part` stands in `text`, overlapping or not.
size_t occurrences(const std::string& text, const std::string& part);

// A cue sheet's lines for an audio track with a title, its INDEX 01 at
// `firstSector` of the file.
std::string cueTrack(size_t number, const std::string& title, size_t firstSector);

// A WAV file of `dataBytes` bytes of silence, written sparse: a long input
// made at once, for runs to be caught in the middle.
bool writeSilentWav(const std::string& path, uint32_t dataBytes);
