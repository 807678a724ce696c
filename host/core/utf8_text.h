// UTF-8 made from code points and from UTF-16 bytes, as the sheets and the
// tags that other programs write hold their texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void appendUtf8(std::string& out, uint32_t code);

// UTF-16 bytes in the byte order given; a lone surrogate, and an odd byte at
// the end, become U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);
