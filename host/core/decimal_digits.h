// Numbers written in decimal digits, as cue sheets, tags and logs write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// True for 1 to `maxDigits` (at most 9) digits and nothing else: no sign,
// no blanks.
bool parseDigits(std::string_view text, size_t maxDigits, uint32_t& value);
