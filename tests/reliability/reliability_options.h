// Knobs of the reliability tests, from the environment (Wine passes the Unix
// environment on), and the small seeded generator they share, so that every
// run can be repeated exactly from the seed it prints.
#pragma once

#include "support/environment.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline uint64_t optionFromEnvironment(const char* name, uint64_t fallback) {
    const std::string text = fromEnvironment(name);
    return text.empty() ? fallback : std::strtoull(text.c_str(), nullptr, 0);
}

// A seeded run's size, from the environment, printed so that it can be repeated.
struct SeededRun {
    uint64_t seed;
    uint64_t count;
};

inline SeededRun seededRun(const char* what, const char* seedName, uint64_t seed,
                           const char* countName, uint64_t count, const char* unit) {
    const SeededRun run{optionFromEnvironment(seedName, seed),
                        optionFromEnvironment(countName, count)};
    std::printf("%s: seed %llu, %llu %s\n", what, static_cast<unsigned long long>(run.seed),
                static_cast<unsigned long long>(run.count), unit);
    return run;
}

// splitmix64: tiny, and the same sequence on every compiler and library.
class SeededRandom {
  public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to bound - 1; bound must be at least 1.
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
    // lowest to highest, both included.
    int32_t between(int32_t lowest, int32_t highest) {
        return static_cast<int32_t>(
            lowest +
            static_cast<int64_t>(
                next() % (static_cast<uint64_t>(highest - static_cast<int64_t>(lowest)) + 1)));
    }
    bool percent(uint32_t chance) { return below(100) < chance; }

  private:
    uint64_t state_;
};
