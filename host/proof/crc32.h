// The CRC-32 of zlib and PNG (reflected, polynomial 0xEDB88320, all ones in
// and out), table-driven eight bytes at a time, and the variant that leaves
// out every 16-bit sample that is 0, as extraction logs print it when null
// samples are not used in CRCs. Each takes the CRC so far (0 to begin with)
// and gives the CRC of everything fed, so blocks can come in any size.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t crc32Update(uint32_t crc, const uint8_t* bytes, size_t size);

// Both CRCs of the same bytes in one pass: `crc` over every byte, and
// `crcSkippingZeroSamples` over the 16-bit little-endian samples that are
// not 0 (an odd last byte is left out of it); `includedBytes` grows by the
// bytes that went into the second. Where both CRCs take the same run of
// bytes, the second is worked out from the first (the CRC is linear), so
// the bytes are folded in once.
void crc32UpdateWithAndWithoutZeroSamples(uint32_t& crc, uint32_t& crcSkippingZeroSamples,
                                          const uint8_t* bytes, size_t size,
                                          uint64_t& includedBytes);

// The CRC of A then B, from the CRC of A, the CRC of B and B's length: the
// CRC of a whole image from its tracks' CRCs, with no second read.
uint32_t crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t bytesB);
