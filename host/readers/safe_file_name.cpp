/*
 * Turns free text such as a track title into a file name Windows accepts, and recognises names
 * that Windows takes for devices. Text is cleaned, cut to length and trimmed, then checked against
 * the device names; an empty result is left to the caller.
 */
#include "safe_file_name.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

bool reserved(unsigned char c) {
    // The range test comes first, as strchr would also match a zero byte, at the string's
    // terminator.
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
        // Stops only at a lead byte, so no character is split: "éab" cut to 1 gives 2 bytes.
        if (!continuation && seen++ == characters)
            break;
    }
    return bytes;
}

} // namespace

bool isDeviceName(const std::string& name) {
    // An extension does not free a device name: "con .txt" is reduced to "CON".
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '0' && stem[3] <= '9';
}

bool pathNamesDevice(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return isDeviceName(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string safeFileNamePart(const std::string& text, size_t maxLength) {
    std::string name;
    for (char c : text)
        name += reserved(static_cast<unsigned char>(c)) ? '_' : c;
    size_t first = 0;
    while (first < name.size() && name[first] == ' ')
        ++first;
    name.erase(0, first);
    name.resize(utf8PrefixBytes(name, maxLength));
    // Trimmed after the cut, which can itself leave a space or dot at the end.
    while (!name.empty() && trailingJunk(name.back()))
        name.pop_back();
    if (isDeviceName(name))
        name.insert(0, "_");
    return name;
}

std::string trackFileName(int trackNumber, const std::string& title) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", trackNumber);
    const std::string part = safeFileNamePart(title);
    return part.empty() ? std::string(number) + ".mp3"
                        : std::string(number) + " - " + part + ".mp3";
}
