#include "readers/crc32.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u; // reflected

// table[0] is the classic byte table; table[j][b] is the CRC of byte b
// followed by j zero bytes, so that eight bytes are folded in at once.
struct SlicingTables {
    uint32_t table[8][256];

    constexpr SlicingTables() : table() {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t crc = b;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ kPolynomial : crc >> 1;
            table[0][b] = crc;
        }
        for (uint32_t b = 0; b < 256; ++b)
            for (int j = 1; j < 8; ++j)
                table[j][b] = (table[j - 1][b] >> 8) ^ table[0][table[j - 1][b] & 0xFF];
    }
};

constexpr SlicingTables kTables;

// On the register as it runs (inverted), without the inversions in and out.
uint32_t updateRegister(uint32_t reg, const uint8_t* bytes, size_t size) {
    const auto& t = kTables.table;
    for (; size >= 8; bytes += 8, size -= 8) {
        uint32_t low, high;
        std::memcpy(&low, bytes, 4); // the host is little-endian
        std::memcpy(&high, bytes + 4, 4);
        low ^= reg;
        reg = t[7][low & 0xFF] ^ t[6][low >> 8 & 0xFF] ^ t[5][low >> 16 & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][high >> 8 & 0xFF] ^ t[1][high >> 16 & 0xFF] ^
              t[0][high >> 24];
    }
    for (; size > 0; ++bytes, --size)
        reg = (reg >> 8) ^ t[0][(reg ^ *bytes) & 0xFF];
    return reg;
}

bool zeroSampleAt(const uint8_t* bytes, size_t i) {
    return bytes[i] == 0 && bytes[i + 1] == 0;
}

// The CRC over GF(2): a 32 x 32 matrix (one column a word) times a vector.
uint32_t matrixTimes(const uint32_t* matrix, uint32_t vector) {
    uint32_t sum = 0;
    for (int i = 0; vector != 0; ++i, vector >>= 1)
        if (vector & 1)
            sum ^= matrix[i];
    return sum;
}

void matrixSquare(uint32_t* square, const uint32_t* matrix) {
    for (int n = 0; n < 32; ++n)
        square[n] = matrixTimes(matrix, matrix[n]);
}

} // namespace

uint32_t crc32Update(uint32_t crc, const uint8_t* bytes, size_t size) {
    return ~updateRegister(~crc, bytes, size);
}

uint32_t crc32UpdateSkippingZeroSamples(uint32_t crc, const uint8_t* bytes, size_t size,
                                        uint64_t& includedBytes) {
    uint32_t reg = ~crc;
    const size_t end = size & ~size_t{1};
    size_t i = 0;
    while (i < end) {
        while (i < end && zeroSampleAt(bytes, i))
            i += 2;
        const size_t runStart = i;
        while (i < end && !zeroSampleAt(bytes, i))
            i += 2;
        reg = updateRegister(reg, bytes + runStart, i - runStart);
        includedBytes += i - runStart;
    }
    return ~reg;
}

uint32_t crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t bytesB) {
    if (bytesB == 0)
        return crcA;
    // Feeding zeros to the register is linear: square the operator for one
    // zero bit into those for 1, 2, 4, ... zero bytes, and apply the ones
    // whose bit is set in B's length.
    uint32_t first[32], second[32];
    uint32_t* power = first; // the operator for one zero bit, then squared
    uint32_t* spare = second;
    const auto square = [&] {
        matrixSquare(spare, power);
        std::swap(power, spare);
    };
    power[0] = kPolynomial;
    for (int n = 1; n < 32; ++n)
        power[n] = 1u << (n - 1);
    for (int bits = 1; bits < 8; bits *= 2)
        square(); // to one zero byte
    for (; bytesB != 0; bytesB >>= 1) {
        if (bytesB & 1)
            crcA = matrixTimes(power, crcA);
        square();
    }
    return crcA ^ crcB;
}
