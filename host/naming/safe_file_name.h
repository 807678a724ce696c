// File names made from outside text (a cue sheet's track titles): whatever
// the text holds, the result names one file in the output folder and nothing
// else. Works on UTF-8 text, keeping every character Windows allows in a
// file name; no Windows calls.
#pragma once

#include <string>

constexpr size_t kMaxTitleInFileName = 120;

// Replaces path separators, the characters Windows reserves (<>:"/\|?*) and
// control characters with '_', drops leading blanks and trailing dots and
// blanks, cuts to maxLength characters, and prefixes '_' to a name Windows
// opens as a device (device_names.h). May return "" when nothing usable is left.
std::string safeFileNamePart(const std::string& text, size_t maxLength = kMaxTitleInFileName);
