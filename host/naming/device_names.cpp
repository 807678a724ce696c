#include "naming/device_names.h"

#include <cctype>

namespace {

const char* const kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
// These followed by a digit: 0 to 9, or a superscript one, two or three
// (which Windows counts as digits too), in UTF-8.
const char* const kNumberedDevices[] = {"COM", "LPT"};
constexpr char kFirstDigit = '0';
constexpr char kLastDigit = '9';
const char* const kSuperscriptDigits[] = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

// "a, b or c"
template <size_t N> std::string listed(const char* const (&items)[N], const char* last) {
    std::string text;
    for (size_t i = 0; i < N; ++i)
        text += std::string(i == 0 ? "" : i + 1 == N ? last : ", ") + items[i];
    return text;
}

bool isDeviceDigit(const std::string& text) {
    if (text.size() == 1)
        return text[0] >= kFirstDigit && text[0] <= kLastDigit;
    for (const char* digit : kSuperscriptDigits)
        if (text == digit)
            return true;
    return false;
}

std::string upperAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// "\\.\", "\\?\" or "\??\", in either slash: paths the system hands to the
// object manager, where a name without a drive's folder or a share is a
// device ("\\.\C:" is the raw volume).
size_t deviceNamespacePrefix(const std::string& path) {
    if (path.size() < 4 || !isSeparator(path[0]) || !isSeparator(path[3]))
        return 0;
    const bool dosForm = isSeparator(path[1]) && (path[2] == '.' || path[2] == '?');
    const bool ntForm = path[1] == '?' && path[2] == '?';
    return dosForm || ntForm ? 4 : 0;
}

bool namesVolumeOrShare(const std::string& rest) {
    const bool drive =
        rest.size() >= 3 && isDriveLetter(rest[0]) && rest[1] == ':' && isSeparator(rest[2]);
    const bool share =
        upperAscii(rest.substr(0, 4)) == "UNC\\" || upperAscii(rest.substr(0, 4)) == "UNC/";
    return drive || share;
}

} // namespace

bool isDeviceName(const std::string& name) {
    std::string stem = name.substr(0, name.find_first_of(".:"));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    stem = upperAscii(stem);
    for (const char* device : kDeviceNames)
        if (stem == device)
            return true;
    for (const char* device : kNumberedDevices) {
        const std::string prefix = device;
        if (stem.compare(0, prefix.size(), prefix) == 0 &&
            isDeviceDigit(stem.substr(prefix.size())))
            return true;
    }
    return false;
}

bool pathNamesDevice(const std::string& path) {
    const size_t prefix = deviceNamespacePrefix(path);
    if (prefix > 0 && !namesVolumeOrShare(path.substr(prefix)))
        return true;
    const size_t slash = path.find_last_of("\\/");
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash == std::string::npos && last.size() >= 2 && isDriveLetter(last[0]) && last[1] == ':')
        last.erase(0, 2); // "c:con": the name in the drive's current folder
    return isDeviceName(last);
}

std::string deviceNamesText() {
    return listed(kDeviceNames, " and ") + ", and " + listed(kNumberedDevices, " or ") +
           " followed by a digit (" + kFirstDigit + " to " + kLastDigit + ", " +
           listed(kSuperscriptDigits, " or ") + "), with any extension";
}
