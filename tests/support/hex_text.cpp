/*
 * Formats numbers and bytes as hex with leading zeros kept, so 10 becomes 0000000a.
 */
#include "support/hex_text.h"

#include <cstdio>

std::string hex(uint32_t value, bool upper) {
    // Eight digits and the closing NUL.
    char text[9];
    std::snprintf(text, sizeof text, upper ? "%08X" : "%08x", value);
    return text;
}

std::string hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += std::string{digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return text;
}
