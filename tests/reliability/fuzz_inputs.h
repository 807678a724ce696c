// What the host's reader fuzzers share: their run's size, inputs placed to
// end at a page that may not be read, the mutations that turn valid files
// into odd ones, and the report of a failing case.
#pragma once

#include "reliability/reliability_options.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kArenaBytes = 1 << 20;

// VANTREL_FUZZ_SEED (default 66; case i uses the seed plus i) and
// VANTREL_FUZZ_CASES (default 100000 a reader), printed under `what`.
SeededRun fuzzRun(const char* what);

// Inputs end where an inaccessible page begins.
class GuardedArena {
  public:
    GuardedArena();
    ~GuardedArena();
    GuardedArena(const GuardedArena&) = delete;
    GuardedArena& operator=(const GuardedArena&) = delete;

    bool usable() const { return base_ != nullptr; }
    // A copy of bytes whose last byte is the last readable one.
    const uint8_t* place(const std::vector<uint8_t>& bytes);

  private:
    uint8_t* base_ = nullptr;
    size_t page_ = 4096;
};

enum class MutationKinds { Plain, WithRiffChunks };

// One to four mutations: bit flips, interesting bytes, inserts, deletes,
// truncation, splices with another seed, duplicated ranges, numbers swapped
// for extreme ones, and (WithRiffChunks) RIFF chunk sizes edited. Inputs stay
// within half the arena.
void mutate(std::vector<uint8_t>& bytes, SeededRandom& random,
            const std::vector<std::vector<uint8_t>>& seeds, MutationKinds kinds);

// The first 400 bytes, escaped, for a failure message.
std::string printable(const std::vector<uint8_t>& bytes);

// A failing case for its message: the case's seed, the settings that replay
// it alone, how many of its bytes the reader was given, and the bytes.
std::string fuzzCase(uint64_t caseSeed, const std::vector<uint8_t>& bytes, size_t given);
std::string fuzzCase(uint64_t caseSeed, const std::vector<uint8_t>& bytes);
