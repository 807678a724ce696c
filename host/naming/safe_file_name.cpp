/*
 * Cleans outside text in a fixed order: replace characters, trim and cut, then test for a device
 * name, since cutting can itself produce one.
 */
#include "naming/safe_file_name.h"

#include "naming/device_names.h"

#include <algorithm>
#include <cstring>

namespace {

bool reserved(unsigned char c) {
    return c < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr;
}

bool trailingJunk(char c) {
    return c == '.' || c == ' ';
}

// The bytes of the first `characters` characters of UTF-8 text.
size_t utf8PrefixBytes(const std::string& text, size_t characters) {
    size_t bytes = 0;
    for (size_t seen = 0; bytes < text.size(); ++bytes) {
        const bool continuation = (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80;
        // Counts lead bytes only and stops at the first one past the limit, so the last character
        // keeps its continuation bytes.
        if (!continuation && seen++ == characters)
            break;
    }
    return bytes;
}

// The bytes of the longest run of whole UTF-8 characters within maxBytes.
size_t utf8WholeBytes(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text.size();
    size_t bytes = maxBytes;
    // text[bytes] is the first byte to go; a continuation byte there means the cut splits a
    // character: a two-byte one with maxBytes 1 steps back to 0.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return bytes;
}

void cutName(std::string& name, size_t maxLength, size_t maxBytes) {
    // Both limits end between characters, so the smaller one does too.
    name.resize(std::min(utf8PrefixBytes(name, maxLength), utf8WholeBytes(name, maxBytes)));
    while (!name.empty() && trailingJunk(name.back()))
        name.pop_back();
}

} // namespace

std::string safeFileNamePart(const std::string& text, size_t maxLength, size_t maxBytes) {
    std::string name;
    for (char c : text)
        name += reserved(static_cast<unsigned char>(c)) ? '_' : c;
    size_t first = 0;
    while (first < name.size() && name[first] == ' ')
        ++first;
    name.erase(0, first);
    cutName(name, maxLength, maxBytes);
    if (isDeviceName(name)) {
        // A device name has at least three bytes here, so maxBytes - 1 cannot wrap.
        cutName(name, maxLength, maxBytes - 1); // room for the '_'
        name.insert(0, "_");
    }
    return name;
}

std::string nameWithin(const std::string& stem, const std::string& ending) {
    if (stem.size() + ending.size() <= kMaxNameBytes)
        return stem + ending;
    std::string cut = stem;
    // The test keeps the subtraction from wrapping when the ending alone exceeds the limit.
    cutName(cut, SIZE_MAX, ending.size() < kMaxNameBytes ? kMaxNameBytes - ending.size() : 0);
    return cut + ending;
}
