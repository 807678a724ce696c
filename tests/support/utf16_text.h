// Texts as UTF-16 bytes, for the tests of readers that take such files.
#pragma once

#include <string>

// Little- or big-endian, with or without the byte-order mark before it.
std::string utf16Bytes(const std::u16string& text, bool bigEndian, bool mark);
// The same for ASCII text.
std::string utf16Bytes(const std::string& ascii, bool bigEndian, bool mark);
