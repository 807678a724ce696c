/*
 * Asks the system for its message on an error code and tidies it, falling back to the bare number
 * when nothing is left.
 */
#include "platform/windows_error.h"

#include "platform/unicode_text.h"

std::string windowsErrorText(DWORD code) {
    wchar_t text[512] = L"";
    // No arguments are passed, so placeholders such as %1 have to stay as text.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, 512, nullptr);
    std::string result = utf8Of(std::wstring(text, length));
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == ' ' || result.back() == '.'))
        result.pop_back();
    if (result.empty())
        result = "Windows error " + std::to_string(code);
    return result;
}
