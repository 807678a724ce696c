/*
 * Converts text by way of UTF-16: decode turns bytes of a code page into wide text, encode goes
 * back, and the public functions chain the two for UTF-8 and the ANSI code page, with empty text
 * as the result of empty input or a failed conversion.
 */
#include "platform/unicode_text.h"

#include <windows.h>

namespace {

std::wstring decode(UINT codePage, const std::string& text) {
    if (text.empty())
        return std::wstring();
    const int size = static_cast<int>(text.size());
    // The first call only measures. The size is passed explicitly, so no terminator is counted and
    // a NUL inside the text is kept.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
    return wide;
}

std::string encode(UINT codePage, const std::wstring& wide) {
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, &text[0], length, nullptr, nullptr);
    return text;
}

} // namespace

std::wstring widen(const std::string& utf8) {
    return decode(CP_UTF8, utf8);
}

std::string utf8Of(const std::wstring& wide) {
    return encode(CP_UTF8, wide);
}

std::string utf8Of(const wchar_t* wide) {
    return wide == nullptr ? std::string() : utf8Of(std::wstring(wide));
}

std::string utf8ToAnsi(const std::string& utf8) {
    return encode(CP_ACP, widen(utf8));
}

std::string ansiToUtf8(const std::string& ansi) {
    return utf8Of(decode(CP_ACP, ansi));
}

// A character replaced by '?' or by a similar letter comes back different, so comparing the round
// trip finds it.
bool fitsAnsi(const std::wstring& wide) {
    return decode(CP_ACP, encode(CP_ACP, wide)) == wide;
}
