#include "naming/safe_file_name.h"

#include "naming/device_names.h"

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
        if (!continuation && seen++ == characters)
            break;
    }
    return bytes;
}

} // namespace

std::string safeFileNamePart(const std::string& text, size_t maxLength) {
    std::string name;
    for (char c : text)
        name += reserved(static_cast<unsigned char>(c)) ? '_' : c;
    size_t first = 0;
    while (first < name.size() && name[first] == ' ')
        ++first;
    name.erase(0, first);
    name.resize(utf8PrefixBytes(name, maxLength));
    while (!name.empty() && trailingJunk(name.back()))
        name.pop_back();
    if (isDeviceName(name))
        name.insert(0, "_");
    return name;
}
