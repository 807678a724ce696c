/*
 * Splits each UTF-16 unit into a high and a low byte and appends them in the order asked for;
 * ASCII text is first widened to one unit per character.
 */
#include "utf16_text.h"

std::string utf16Bytes(const std::u16string& text, bool bigEndian, bool mark) {
    std::string bytes;
    if (mark)
        bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::string utf16Bytes(const std::string& ascii, bool bigEndian, bool mark) {
    return utf16Bytes(std::u16string(ascii.begin(), ascii.end()), bigEndian, mark);
}
