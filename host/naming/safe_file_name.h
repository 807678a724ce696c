// File names made from outside text (a cue sheet's track titles): whatever
// the text holds, the result names one file in the output folder and nothing
// else. Works on UTF-8 text, keeping every character Windows allows in a
// file name; no Windows calls.
#pragma once

#include <cstdint>
#include <string>

constexpr size_t kMaxTitleInFileName = 120;

// What every file system a rip lands on keeps of one name: Linux's (and so
// Wine's) 255 bytes of UTF-8, Windows', FAT's and exFAT's 255 UTF-16 units.
// No character takes more UTF-16 units than UTF-8 bytes, so a name within
// 255 bytes fits both; a longer one is cut short by the system, silently.
constexpr size_t kMaxNameBytes = 255;

// Replaces path separators, the characters Windows reserves (<>:"/\|?*) and
// control characters with '_', drops leading blanks and trailing dots and
// blanks, cuts to maxLength characters and maxBytes bytes (never inside a
// character), and prefixes '_' to a name Windows opens as a device
// (device_names.h), within the same bytes. May return "" when nothing usable
// is left.
std::string safeFileNamePart(const std::string& text, size_t maxLength = kMaxTitleInFileName,
                             size_t maxBytes = SIZE_MAX);

// `stem` then `ending` (".vantrel.log"), the stem cut between characters
// (and of the dots and blanks that end it then) so that the name fits
// kMaxNameBytes.
std::string nameWithin(const std::string& stem, const std::string& ending);
