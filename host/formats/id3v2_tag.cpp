/*
 * Checks the ten header bytes of an ID3v2 tag and works out the length of what follows.
 */
#include "formats/id3v2_tag.h"

namespace {

// Joins the low seven bits of each byte: 0x0201 gives 2 * 128 + 1 = 257.
uint32_t syncSafe(uint64_t value) {
    return static_cast<uint32_t>((value & 0x7F) | (value >> 8 & 0x7F) << 7 |
                                 (value >> 16 & 0x7F) << 14 | (value >> 24 & 0x7F) << 21);
}

} // namespace

bool parseId3v2Header(const uint8_t* bytes, size_t available, Id3v2Header& header) {
    if (available < kId3v2HeaderBytes || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3')
        return false;
    if (bytes[3] < 2 || bytes[3] > 4 || bytes[4] == 0xFF)
        return false;
    // A set top bit cannot occur in a sync-safe length, so `header` stays untouched.
    for (int i = 6; i < 10; ++i)
        if (bytes[i] & 0x80)
            return false;
    header.majorVersion = bytes[3];
    header.revision = bytes[4];
    header.footer = header.majorVersion == 4 && (bytes[5] & 0x10) != 0;
    header.bodyBytes = syncSafe(uint32_t{bytes[6]} << 24 | uint32_t{bytes[7]} << 16 |
                                uint32_t{bytes[8]} << 8 | bytes[9]);
    return true;
}
