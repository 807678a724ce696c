/*
 * Works out the encoding of a cue sheet from its bytes and gives its text, along with the helpers
 * that cut it into lines and trim blanks. decodeCueText tries the UTF-32 and UTF-16 marks first,
 * then the pattern of NUL bytes, then UTF-8 with or without a mark. What is left passes unchanged
 * as ANSI. UTF-16 is converted to UTF-8 and UTF-32 is refused, so the encoding reported tells the
 * caller how to read the text.
 */
#include "sheets/cue_text.h"

#include "core/utf8_text.h"

#include <cstdint>

namespace {

// How much of the sheet's start the NUL pattern is judged by.
constexpr size_t kSniffBytes = 4096;

uint8_t byteAt(std::string_view bytes, size_t i) {
    return static_cast<uint8_t>(bytes[i]);
}

// substr stops at the end, so bytes shorter than the prefix simply compare unequal.
bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

bool validUtf8(std::string_view text, bool& beyondAscii) {
    beyondAscii = false;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = byteAt(text, i);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so C3 A9 is one character
        // of two bytes. A byte that can start nothing gives 0 and is refused below.
        const size_t length = lead < 0x80         ? 1
                              : (lead >> 5) == 6  ? 2
                              : (lead >> 4) == 14 ? 3
                              : (lead >> 3) == 30 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((byteAt(text, i + k) & 0xC0) != 0x80)
                return false;
        beyondAscii |= length > 1;
        i += length;
    }
    return true;
}

// UTF-32 without a mark: most 4-byte units are one ASCII byte and three NULs.
bool looksLikeUtf32(std::string_view bytes, bool& bigEndian) {
    const size_t units = (bytes.size() < kSniffBytes ? bytes.size() : kSniffBytes) / 4;
    size_t little = 0, big = 0;
    for (size_t u = 0; u < units; ++u) {
        const size_t i = u * 4;
        const bool b0 = byteAt(bytes, i) == 0, b1 = byteAt(bytes, i + 1) == 0,
                   b2 = byteAt(bytes, i + 2) == 0, b3 = byteAt(bytes, i + 3) == 0;
        // An F is 46 00 00 00 in little-endian. UTF-16 does not count here: "FI" is 46 00 49 00,
        // and its third byte is not NUL.
        little += !b0 && b1 && b2 && b3;
        big += b0 && b1 && b2 && !b3;
    }
    bigEndian = big > little;
    return units > 0 && (little > units / 2 || big > units / 2);
}

// UTF-16 without a mark: ASCII characters leave a NUL in every other byte.
bool looksLikeUtf16(std::string_view bytes, bool& bigEndian) {
    const size_t units = (bytes.size() < kSniffBytes ? bytes.size() : kSniffBytes) / 2;
    size_t nulFirst = 0, nulSecond = 0;
    for (size_t u = 0; u < units; ++u) {
        nulFirst += byteAt(bytes, 2 * u) == 0;
        nulSecond += byteAt(bytes, 2 * u + 1) == 0;
    }
    // More than a quarter of the units must have the NUL, and on one side over four times as often
    // as on the other. Of 100 units, 26 with the second byte NUL allow at most 6 with the first.
    // No units at all give false.
    if (nulSecond >= units / 4 + 1 && nulFirst * 4 < nulSecond) {
        bigEndian = false;
        return true;
    }
    if (nulFirst >= units / 4 + 1 && nulSecond * 4 < nulFirst) {
        bigEndian = true;
        return true;
    }
    return false;
}

Outcome refuseUtf32(bool bigEndian) {
    return Outcome::failure(std::string("the sheet is in UTF-32 (") +
                            (bigEndian ? "big-endian" : "little-endian") +
                            "), which is not read; save it as UTF-8 or UTF-16");
}

Outcome utf16Sheet(std::string_view bytes, bool bigEndian, bool mark, CueText& decoded) {
    decoded.text = utf16ToUtf8(bytes, bigEndian);
    decoded.encoding =
        bigEndian ? CueTextEncoding::Utf16BigEndian : CueTextEncoding::Utf16LittleEndian;
    decoded.byteOrderMark = mark;
    return Outcome::success();
}

} // namespace

Outcome decodeCueText(std::string_view bytes, CueText& decoded) {
    decoded = CueText{};
    // Must come before the UTF-16 test, as this mark begins with the UTF-16 one. The length is
    // given because the literal holds NULs that would otherwise end it.
    if (startsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)))
        return refuseUtf32(false);
    if (startsWith(bytes, std::string_view("\0\0\xFE\xFF", 4)))
        return refuseUtf32(true);
    if (startsWith(bytes, "\xFF\xFE"))
        return utf16Sheet(bytes.substr(2), false, true, decoded);
    if (startsWith(bytes, "\xFE\xFF"))
        return utf16Sheet(bytes.substr(2), true, true, decoded);
    bool bigEndian = false;
    if (looksLikeUtf32(bytes, bigEndian))
        return refuseUtf32(bigEndian);
    if (looksLikeUtf16(bytes, bigEndian))
        return utf16Sheet(bytes, bigEndian, false, decoded);

    if (startsWith(bytes, "\xEF\xBB\xBF")) {
        decoded.encoding = CueTextEncoding::Utf8;
        decoded.byteOrderMark = true;
        decoded.text = std::string(bytes.substr(3));
        return Outcome::success();
    }
    bool beyondAscii = false;
    // Plain ASCII counts as ANSI, and so does text with even one broken sequence; only valid text
    // with a longer character is taken for UTF-8.
    decoded.encoding = validUtf8(bytes, beyondAscii) && beyondAscii ? CueTextEncoding::Utf8
                                                                    : CueTextEncoding::Ansi;
    decoded.text = std::string(bytes);
    return Outcome::success();
}

const char* cueTextEncodingName(CueTextEncoding encoding) {
    switch (encoding) {
    case CueTextEncoding::Utf8:
        return "UTF-8";
    case CueTextEncoding::Utf16LittleEndian:
        return "UTF-16 little-endian";
    case CueTextEncoding::Utf16BigEndian:
        return "UTF-16 big-endian";
    case CueTextEncoding::Ansi:
        break;
    }
    return "the ANSI code page";
}

std::string_view takeLine(std::string_view& text) {
    // Takes at least one character from a text that is not empty, so a loop over it ends.
    // "A\r\n\nB" gives "A", an empty line and "B"; a last line without an end is given whole.
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && text[end] == '\r' && next < text.size() &&
        text[next] == '\n')
        ++next; // CRLF is one line end
    text.remove_prefix(next);
    return line;
}

std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}
