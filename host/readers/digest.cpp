/*
 * Folds bytes one at a time into a running state, so the order of add calls matters, while text
 * only reads the state and adding can go on after it.
 */
#include "digest.h"

namespace {

constexpr uint64_t kPrime = 0x100000001b3ull;

} // namespace

void Digest::add(std::string_view bytes) {
    for (const char byte : bytes) {
        // Without the cast, a byte of 0x80 or more could sign-extend into the upper bits.
        state_ ^= static_cast<uint8_t>(byte);
        state_ *= kPrime;
    }
}

void Digest::add(uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    add(std::string_view(bytes, sizeof bytes));
}

std::string Digest::text() const {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 0; i < 16; ++i)
        text[15 - i] = kDigits[(state_ >> (4 * i)) & 0xF];
    return text;
}
