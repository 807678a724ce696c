// A cue sheet's bytes as text. Rippers write sheets in UTF-8 (with or
// without a byte-order mark), in UTF-16 (with a mark, or without one) or in
// the ANSI code page of the machine that wrote them. Unicode sheets come out
// as UTF-8; an ANSI sheet's bytes are kept as they are, for the Windows layer
// to take in the code page. No Windows calls.
#pragma once

#include "core/outcome.h"

#include <string>
#include <string_view>

enum class CueTextEncoding { Ansi, Utf8, Utf16LittleEndian, Utf16BigEndian };

struct CueText {
    std::string text; // UTF-8, or the ANSI bytes; without a byte-order mark
    CueTextEncoding encoding = CueTextEncoding::Ansi;
    bool byteOrderMark = false;
};

// UTF-16 is told without a mark by its NUL bytes: a sheet is mostly ASCII,
// so every other byte is 0. Invalid UTF-16 becomes U+FFFD. Fails for a sheet
// in an encoding that is not read (UTF-32).
Outcome decodeCueText(std::string_view bytes, CueText& decoded);

// "UTF-16 little-endian", "UTF-8", "the ANSI code page", ...
const char* cueTextEncodingName(CueTextEncoding encoding);

// Takes the next line off the front of `text`: up to a CR, an LF or a CRLF
// (mixed line ends are all read), without the line end.
std::string_view takeLine(std::string_view& text);

// Without the spaces and tabs at either end.
std::string_view trimBlanks(std::string_view text);
