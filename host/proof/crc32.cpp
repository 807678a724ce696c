#include "proof/crc32.h"

#include "core/crc_slicing_tables.h"

#include <cstring>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u; // reflected

constexpr CrcSlicingTables<uint32_t, kPolynomial> kTables;

// On the register as it runs (inverted), without the inversions in and out.
uint32_t updateRegister(uint32_t reg, const uint8_t* bytes, size_t size) {
    const auto& t = kTables.of;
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

// The first sample at or after byte i (even) that is 0, or `end`: four
// samples at a time while none of them is.
size_t nextZeroSample(const uint8_t* bytes, size_t i, size_t end) {
    for (; i + 8 <= end; i += 8) {
        uint32_t low, high;
        std::memcpy(&low, bytes + i, 4);
        std::memcpy(&high, bytes + i + 4, 4);
        // Non-zero exactly when some 16-bit half of either word is 0.
        const uint32_t zeroHalves = ((low - 0x00010001u) & ~low) | ((high - 0x00010001u) & ~high);
        if (zeroHalves & 0x80008000u)
            break;
    }
    while (i < end && !zeroSampleAt(bytes, i))
        i += 2;
    return i;
}

size_t nextSampleNotZero(const uint8_t* bytes, size_t i, size_t end) {
    while (i < end && zeroSampleAt(bytes, i))
        i += 2;
    return i;
}

// Polynomials over GF(2) modulo the CRC's, reflected as the register is (the
// top bit is x^0): a times b.
constexpr uint32_t timesModulo(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// squares[k] = x^(2^k): x^(2^32) is x again modulo this polynomial, so 32 serve every power.
struct PowerSquares {
    uint32_t squares[32];

    constexpr PowerSquares() : squares() {
        squares[0] = 1u << 30; // x
        for (int k = 1; k < 32; ++k)
            squares[k] = timesModulo(squares[k - 1], squares[k - 1]);
    }
};

constexpr PowerSquares kPowers;

// The register after `bytes` zero bytes more: times x^(8 * bytes).
uint32_t zerosFed(uint32_t reg, uint64_t bytes) {
    for (int k = 3; bytes != 0; bytes >>= 1, k = (k + 1) & 31)
        if (bytes & 1)
            reg = timesModulo(kPowers.squares[k], reg);
    return reg;
}

// Below this many bytes a run is cheaper folded into the second CRC again
// than worked out from the first.
constexpr size_t kShortRun = 1024;

} // namespace

uint32_t crc32Update(uint32_t crc, const uint8_t* bytes, size_t size) {
    return ~updateRegister(~crc, bytes, size);
}

void crc32UpdateWithAndWithoutZeroSamples(uint32_t& crc, uint32_t& crcSkippingZeroSamples,
                                          const uint8_t* bytes, size_t size,
                                          uint64_t& includedBytes) {
    uint32_t all = ~crc, kept = ~crcSkippingZeroSamples;
    const size_t end = size & ~size_t{1};
    size_t i = 0;
    while (i < end) {
        const size_t zerosStart = i;
        i = nextSampleNotZero(bytes, i, end);
        all = updateRegister(all, bytes + zerosStart, i - zerosStart);
        const size_t runStart = i;
        i = nextZeroSample(bytes, i, end);
        const size_t run = i - runStart;
        // Fed the same run, two registers differ afterwards by their
        // difference before it, fed as many zero bytes.
        const uint32_t before = all;
        all = updateRegister(all, bytes + runStart, run);
        kept = run < kShortRun ? updateRegister(kept, bytes + runStart, run)
                               : all ^ zerosFed(before ^ kept, run);
        includedBytes += run;
    }
    crc = ~updateRegister(all, bytes + end, size - end);
    crcSkippingZeroSamples = ~kept;
}

uint32_t crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t bytesB) {
    if (bytesB == 0)
        return crcA;
    // The CRC of A then B is A's register fed B's bytes; the CRC is linear,
    // so that is A's CRC fed as many zero bytes, added to B's.
    return zerosFed(crcA, bytesB) ^ crcB;
}
