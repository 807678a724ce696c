// Checksums and IDs as hex text, with leading zeros: lower case as
// AccurateRip's file names and FreeDB write them, upper case as extraction
// logs print CRCs and as MusicBrainz hashes a table of contents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string lowerHex(uint32_t value); // 8 digits
std::string upperHex(uint32_t value, int digits = 8);

// 1 to 8 hex digits, in either case, and nothing else.
bool parseHex(std::string_view text, uint32_t& value);
