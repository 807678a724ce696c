// The look-up tables of a reflected CRC (its register shifts right) that
// fold in eight bytes a step: of[0][b] is the CRC of byte b alone, of[j][b]
// that of byte b followed by j zero bytes.
#pragma once

#include <cstdint>

template <typename Register, Register kPolynomial> struct CrcSlicingTables {
    Register of[8][256];

    constexpr CrcSlicingTables() : of() {
        for (unsigned byte = 0; byte < 256; ++byte) {
            Register crc = static_cast<Register>(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<Register>(crc & 1 ? (crc >> 1) ^ kPolynomial : crc >> 1);
            of[0][byte] = crc;
        }
        for (unsigned byte = 0; byte < 256; ++byte)
            for (int j = 1; j < 8; ++j)
                of[j][byte] =
                    static_cast<Register>((of[j - 1][byte] >> 8) ^ of[0][of[j - 1][byte] & 0xFF]);
    }
};
