// The CRC-32 of zlib and PNG (reflected, polynomial 0xEDB88320, all ones in
// and out), table-driven eight bytes at a time, and the variant that leaves
// out every 16-bit sample that is 0, as extraction logs print it when null
// samples are not used in CRCs. Each takes the CRC so far (0 to begin with)
// and gives the CRC of everything fed, so blocks can come in any size.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t crc32Update(uint32_t crc, const uint8_t* bytes, size_t size);

// `bytes` holds whole 16-bit little-endian samples (an odd last byte is
// left out); `includedBytes` grows by the bytes that went into the CRC.
uint32_t crc32UpdateSkippingZeroSamples(uint32_t crc, const uint8_t* bytes, size_t size,
                                        uint64_t& includedBytes);

// The CRC of A then B, from the CRC of A, the CRC of B and B's length: the
// CRC of a whole image from its tracks' CRCs, with no second read.
uint32_t crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t bytesB);
