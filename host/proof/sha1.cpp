/*
 * Hashes a whole message held in memory. It pads a copy to a multiple of 64 bytes, runs the blocks
 * in order through compressBlock, each starting from the state the one before left, and writes the
 * five state words out as 20 bytes, high byte first.
 */
#include "proof/sha1.h"

#include <string>

namespace {

// `bits` must be from 1 to 31: at 0 the right shift would be by 32, which is undefined.
uint32_t rotateLeft(uint32_t value, int bits) {
    return value << bits | value >> (32 - bits);
}

void compressBlock(uint32_t state[5], const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
               uint32_t{block[4 * i + 2]} << 8 | block[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        // Worked out before the variables move along, as it needs the old values of all five.
        const uint32_t next = rotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

} // namespace

Sha1Digest sha1(std::string_view bytes) {
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // The message, a 1 bit, zeros to 56 bytes mod 64, and its length in bits (big-endian).
    std::string padded(bytes);
    padded += '\x80';
    // A 3-byte message has 4 bytes after the marker and gets 52 zeros, then 8 length bytes: one
    // block. A 60-byte one is already past 56, so the zeros run to 120 and it takes two.
    while (padded.size() % 64 != 56)
        padded += '\0';
    const uint64_t bits = uint64_t{bytes.size()} * 8;
    for (int shift = 56; shift >= 0; shift -= 8)
        padded += static_cast<char>(bits >> shift & 0xFF);
    for (size_t at = 0; at < padded.size(); at += 64)
        compressBlock(state, reinterpret_cast<const uint8_t*>(padded.data()) + at);

    Sha1Digest digest{};
    // Byte 5 is from state[1], shifted right by 16: its second-highest byte.
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}
