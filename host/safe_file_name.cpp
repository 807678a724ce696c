/*
 * Turns free text, such as a track title, into one part of a Windows file name and builds a
 * numbered .mp3 name on it. Forbidden characters become underscores, the ends are trimmed around
 * the length cut, and the device-name test comes last, on the name as it will be used. The result
 * can be empty, which a caller has to handle as trackFileName does.
 */
#include "safe_file_name.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

bool reserved(unsigned char c) {
    return c < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr;
}

bool trailingJunk(char c) {
    return c == '.' || c == ' ';
}

// Windows opens these as devices whatever extension follows them.
bool isDeviceName(const std::string& name) {
    // Extension, trailing spaces and case are taken off before comparing: "con .txt" becomes "con
    // ", then "con", then "CON".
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

} // namespace

std::string safeFileNamePart(const std::string& text, size_t maxLength) {
    std::string name;
    for (char c : text)
        name += reserved(static_cast<unsigned char>(c)) ? '_' : c;
    size_t first = 0;
    while (first < name.size() && name[first] == ' ')
        ++first;
    name.erase(0, first);
    if (name.size() > maxLength)
        name.resize(maxLength);
    // Trimmed after the cut, which can bare a new space or dot: "ab cd" at length 3 is "ab ", then
    // "ab".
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
    // A title of nothing but dots leaves no part, so track 7 becomes "07.mp3" without a dangling
    // separator.
    return part.empty() ? std::string(number) + ".mp3"
                        : std::string(number) + " - " + part + ".mp3";
}
