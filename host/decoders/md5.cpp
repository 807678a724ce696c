/*
 * Computes MD5 over input that arrives in pieces of any size. Full 64-byte blocks are hashed
 * straight from the caller's memory; what is left waits in a pending buffer, which the next call
 * tops up first. Finishing sends the padding and the length through the same path, then reads the
 * digest out of the four state words.
 */
#include "decoders/md5.h"

#include <cstring>

namespace {

// floor(abs(sin(i + 1)) * 2^32), and each round's shifts.
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// `bits` has to lie between 1 and 31, as every entry of kShifts does: a shift by 32 would be
// undefined.
uint32_t rotateLeft(uint32_t value, int bits) {
    return value << bits | value >> (32 - bits);
}

} // namespace

void Md5::block(const uint8_t* bytes) {
    uint32_t words[16];
    // Words are put together byte by byte, so neither the host's byte order nor the alignment of
    // `bytes` matters: 01 02 00 00 gives 0x0201.
    for (int i = 0; i < 16; ++i)
        words[i] = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                   uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24;
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f = 0;
        int word = 0;
        if (round == 0) {
            f = (b & c) | (~b & d);
            word = i;
        } else if (round == 1) {
            f = (d & b) | (~d & c);
            // The later rounds take the 16 words in another order: here i = 16 gives 81 % 16 = 1,
            // then come 6 and 11.
            word = (5 * i + 1) % 16;
        } else if (round == 2) {
            f = b ^ c ^ d;
            word = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            word = (7 * i) % 16;
        }
        const uint32_t next =
            b + rotateLeft(a + f + kSines[i] + words[word], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::add(const uint8_t* bytes, size_t size) {
    totalBytes_ += size;
    if (pendingBytes_ > 0) {
        // With 60 bytes pending and 10 given, 4 complete the block and 6 are left for the code
        // below.
        const size_t taken = size < 64 - pendingBytes_ ? size : 64 - pendingBytes_;
        std::memcpy(pending_ + pendingBytes_, bytes, taken);
        pendingBytes_ += taken;
        bytes += taken;
        size -= taken;
        if (pendingBytes_ < 64)
            return;
        block(pending_);
        pendingBytes_ = 0;
    }
    for (; size >= 64; bytes += 64, size -= 64)
        block(bytes);
    if (size > 0)
        std::memcpy(pending_, bytes, size);
    pendingBytes_ = size;
}

Md5Digest Md5::finish() {
    // A 1 bit, zeros to 56 bytes mod 64, and the length in bits (little-endian).
    const uint64_t bits = totalBytes_ * 8;
    const uint8_t one = 0x80, zero = 0;
    // add counts the padding in totalBytes_ too, which is why the length was taken before this.
    add(&one, 1);
    // After 3 bytes of input this adds 52 zeros. After 56, the 0x80 makes 57, so the zeros first
    // fill and hash that block, then run to 56 in the next.
    while (pendingBytes_ != 56)
        add(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<uint8_t>(bits >> (8 * i));
    add(length, 8);
    Md5Digest digest{};
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<uint8_t>(state_[i / 4] >> (8 * (i % 4)));
    return digest;
}
