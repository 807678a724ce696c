/*
 * Reads a share written as K/N and tells by a path's hash whether it falls in that share; the
 * parser's 1 <= K <= N is what lets isInShard divide by count.
 */
#include "naming/disc_shard.h"

#include "core/decimal_digits.h"

#include <string>

namespace {

// Enough for any number of machines, and K/N read without overflow.
constexpr size_t kMostShardDigits = 6;

} // namespace

Outcome parseDiscShard(std::string_view text, DiscShard& shard) {
    const size_t slash = text.find('/');
    uint32_t index = 0, count = 0;
    if (slash == std::string_view::npos ||
        !parseDigits(text.substr(0, slash), kMostShardDigits, index) ||
        !parseDigits(text.substr(slash + 1), kMostShardDigits, count))
        return Outcome::failure("--shard takes K/N, share K of N (\"2/5\"), not '" +
                                std::string(text) + "'");
    if (count < 1 || index < 1 || index > count)
        return Outcome::failure("--shard " + std::string(text) + ": K/N takes K from 1 to N");
    // Stored only after both checks, so a failed parse leaves the caller's shard untouched.
    shard.index = index;
    shard.count = count;
    return Outcome::success();
}

uint64_t stablePathHash(std::string_view path) {
    uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a's offset basis
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c == '\\' ? '/' : c);
        hash *= 0x100000001b3ull; // FNV's 64-bit prime
    }
    return hash;
}

bool isInShard(const DiscShard& shard, std::string_view path) {
    // Remainders start at 0 and K at 1: for 2/5, a hash of 11 leaves 1, share 2.
    return stablePathHash(path) % shard.count == shard.index - 1;
}
