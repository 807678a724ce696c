/*
 * Parses short unsigned decimal numbers, checking the length before any digit.
 */
#include "core/decimal_digits.h"

bool parseDigits(std::string_view text, size_t maxDigits, uint32_t& value) {
    if (text.empty() || text.size() > maxDigits || maxDigits > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Cannot overflow: nine digits reach at most 999999999.
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
}
