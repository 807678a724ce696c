// Checksums and digests as hex text, the way the host and the published test
// vectors write them, formatted apart from the host's own code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 8 hex digits, as logs (upper case) and AccurateRip files' names (lower) write them.
std::string hex(uint32_t value, bool upper);

// Two lower-case hex digits a byte, in order, as digests (MD5) are written.
std::string hex(const uint8_t* bytes, size_t count);
