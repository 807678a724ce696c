// The genre names an ID3v1 tag can carry by number: the ID3v1 list (0 to 79)
// and Winamp's extensions of it (80 to 125). Later additions are not ours.
#pragma once

#include <cstdint>

constexpr int kGenreCount = 126;
constexpr uint8_t kNoGenre = 255;

extern const char* const GenreTable[kGenreCount];

// The index of the first name equal to text when only the letters A to Z are
// folded to lower case; kNoGenre when none is. The whole text must match:
// nothing is trimmed, and bytes from 128 up must be identical.
uint8_t genreIndex(const char* text);
