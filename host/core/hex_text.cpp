/*
 * Converts 32-bit values to zero-padded hex text and back.
 */
#include "core/hex_text.h"

#include <cstdio>

std::string lowerHex(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

bool parseHex(std::string_view text, uint32_t& value) {
    // Eight digits fill the 32 bits; a ninth would shift the first one out.
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

std::string upperHex(uint32_t value, int digits) {
    char text[9];
    // The width is a minimum: 0x12345 with `digits` 2 still prints 12345. Eight digits and the
    // terminator fill the buffer.
    std::snprintf(text, sizeof text, "%0*X", digits < 1 ? 1 : digits > 8 ? 8 : digits, value);
    return text;
}
