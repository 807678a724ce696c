#include "core/hex_text.h"

#include <cstdio>

std::string lowerHex(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string upperHex(uint32_t value, int digits) {
    char text[9];
    std::snprintf(text, sizeof text, "%0*X", digits < 1 ? 1 : digits > 8 ? 8 : digits, value);
    return text;
}
