/*
 * Turns a Windows error code into text that can be placed inside a longer message, hence the
 * trimmed line ends and full stops.
 */
#include "windows_error.h"

std::string windowsErrorText(DWORD code) {
    char text[512] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    std::string result(text, length);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == ' ' || result.back() == '.'))
        result.pop_back();
    // FormatMessageA returns 0 for a code it has no text for.
    if (result.empty())
        result = "Windows error " + std::to_string(code);
    return result;
}
