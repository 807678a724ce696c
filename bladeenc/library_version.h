// What beVersion reports: this library's own version and date, and the
// version and homepage of the LAME it was built with.
#pragma once

#include "encoder/encoder_library.h"

constexpr uint8_t kLibraryMajorVersion = 1;
constexpr uint8_t kLibraryMinorVersion = 0;
constexpr uint8_t kLibraryReleaseDay = 18;
constexpr uint8_t kLibraryReleaseMonth = 12;
constexpr uint16_t kLibraryReleaseYear = 2026;

// Fills every field; the homepage is NUL-terminated and the bytes after it zero.
void fillLibraryVersion(EncoderVersion& version);
