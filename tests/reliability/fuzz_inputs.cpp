/*
 * Gives the reader fuzzers their raw material: memory that faults on the first byte read past an
 * input, random edits of valid files, and text that describes a failing case. An input starts as a
 * seed, passes through mutate, is copied against the guard page by GuardedArena and then goes to a
 * reader. The size cap in mutate keeps what it produces small enough for the arena. Every random
 * choice comes from the caller's SeededRandom, so the seed in the report is enough to rebuild the
 * case.
 */
#include "reliability/fuzz_inputs.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Reserves one page more than kArenaBytes and makes that last page inaccessible. Protection works
// on whole pages, so the boundary falls exactly at kArenaBytes because that is a multiple of the
// page size.
GuardedArena::GuardedArena() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    page_ = system.dwPageSize;
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, kArenaBytes + page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_ + kArenaBytes, page_, PAGE_NOACCESS, &old);
}

GuardedArena::~GuardedArena() {
    // MEM_RELEASE requires a size of 0 and the base address of the original allocation.
    VirtualFree(base_, 0, MEM_RELEASE);
}

// The input must not exceed kArenaBytes. An empty one yields the address of the guard page itself,
// so reading even one byte faults. The next call overwrites the same end of the arena, so a
// returned pointer is good for one input at a time.
const uint8_t* GuardedArena::place(const std::vector<uint8_t>& bytes) {
    uint8_t* start = base_ + kArenaBytes - bytes.size();
    if (!bytes.empty())
        std::memcpy(start, bytes.data(), bytes.size());
    return start;
}

// Needs at least one seed, because the splice picks from them. The size is read again for each
// mutation, since the one before may have changed it.
void mutate(std::vector<uint8_t>& bytes, SeededRandom& random,
            const std::vector<std::vector<uint8_t>>& seeds, MutationKinds kinds) {
    const bool isWav = kinds == MutationKinds::WithRiffChunks;
    const uint8_t interesting[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE, '\n', '"', ' ', ':'};
    const uint32_t mutations = 1 + random.below(4);
    for (uint32_t m = 0; m < mutations; ++m) {
        const auto size = static_cast<uint32_t>(bytes.size());
        // May equal size, which means the end of the input: inserts append there and deletes
        // remove nothing. Cases that index a byte take it modulo size, so with 10 bytes position
        // 10 becomes byte 0.
        const uint32_t at = random.below(size + 1);
        switch (random.below(isWav ? 9 : 8)) {
        case 0: // bit flip
            if (size > 0)
                bytes[at % size] ^= static_cast<uint8_t>(1u << random.below(8));
            break;
        case 1: // an interesting byte
            if (size > 0)
                bytes[at % size] = interesting[random.below(sizeof interesting)];
            break;
        case 2: { // insert a few bytes
            const uint32_t count = 1 + random.below(8);
            for (uint32_t i = 0; i < count; ++i)
                bytes.insert(bytes.begin() + at, static_cast<uint8_t>(random.next()));
            break;
        }
        case 3: { // delete a range
            // Clamped to what is left after at: with 10 bytes, at 8 and a draw of 5, two bytes go.
            const uint32_t count = std::min(size - std::min(at, size), 1 + random.below(16));
            bytes.erase(bytes.begin() + at, bytes.begin() + at + count);
            break;
        }
        case 4: // truncate
            bytes.resize(at);
            break;
        case 5: { // splice: this input's head, another seed's tail
            const std::vector<uint8_t>& other =
                seeds[random.below(static_cast<uint32_t>(seeds.size()))];
            const uint32_t from = random.below(static_cast<uint32_t>(other.size()) + 1);
            bytes.resize(at);
            bytes.insert(bytes.end(), other.begin() + from, other.end());
            break;
        }
        case 6: { // duplicate a range
            const uint32_t count = std::min(size - std::min(at, size), 1 + random.below(64));
            // Copied out first, because a vector's insert may not take its source range from the
            // vector itself.
            std::vector<uint8_t> copy(bytes.begin() + at, bytes.begin() + at + count);
            bytes.insert(bytes.begin() + random.below(static_cast<uint32_t>(bytes.size()) + 1),
                         copy.begin(), copy.end());
            break;
        }
        case 7: { // a number in a cue sheet (or any digit) replaced by an extreme one
            const char* numbers[] = {"0",  "99", "100",      "-1",       "4294967296", "2147483648",
                                     "75", "60", "99:99:99", "00:00:75", "1e9",        ""};
            const char* number = numbers[random.below(12)];
            // The search runs forward from at, so a position inside a number replaces only its
            // remaining digits: at the 3 of 1234, just 34 goes.
            size_t digit = at;
            while (digit < bytes.size() && (bytes[digit] < '0' || bytes[digit] > '9'))
                ++digit;
            if (digit >= bytes.size())
                break;
            size_t end = digit;
            while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
                ++end;
            bytes.erase(bytes.begin() + digit, bytes.begin() + end);
            bytes.insert(bytes.begin() + digit, number, number + std::strlen(number));
            break;
        }
        default: { // a RIFF chunk's size field edited
            std::vector<size_t> sizes;
            // The bound guarantees that the four size bytes after the tag exist. Tags match at any
            // offset, even inside sample data.
            for (size_t i = 0; i + 8 <= bytes.size(); ++i)
                if (std::memcmp(&bytes[i], "RIFF", 4) == 0 ||
                    std::memcmp(&bytes[i], "fmt ", 4) == 0 ||
                    std::memcmp(&bytes[i], "data", 4) == 0 ||
                    std::memcmp(&bytes[i], "LIST", 4) == 0)
                    sizes.push_back(i + 4);
            if (sizes.empty())
                break;
            const size_t field = sizes[random.below(static_cast<uint32_t>(sizes.size()))];
            // Read and written back as little-endian. The sums below are unsigned, so they wrap:
            // 0xFFFFFFFF plus 1 becomes 0.
            uint32_t value = bytes[field] | bytes[field + 1] << 8 | bytes[field + 2] << 16 |
                             static_cast<uint32_t>(bytes[field + 3]) << 24;
            const uint32_t choices[] = {
                0,           1,           0xFFFFFFFFu,
                0x80000000u, 0x7FFFFFFFu, value + 1,
                value - 1,   value * 2,   static_cast<uint32_t>(random.next())};
            value = choices[random.below(9)];
            for (int b = 0; b < 4; ++b)
                bytes[field + static_cast<size_t>(b)] = static_cast<uint8_t>(value >> (8 * b));
            break;
        }
        }
        // Applied after each mutation, so repeated splices and duplications cannot build up beyond
        // it.
        if (bytes.size() > kArenaBytes / 2)
            bytes.resize(kArenaBytes / 2);
    }
}

std::string printable(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size() && i < 400; ++i) {
        const uint8_t value = bytes[i];
        // The backslash is escaped too, so a \x in the text always marks an escaped byte; a
        // newline appears as \x0A.
        if (value >= 32 && value < 127 && value != '\\') {
            text += static_cast<char>(value);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
            text += escaped;
        }
    }
    return text;
}

SeededRun fuzzRun(const char* what) {
    return seededRun(what, "VANTREL_FUZZ_SEED", 66, "VANTREL_FUZZ_CASES", 100000, "cases");
}

// Case i runs on the base seed plus i, so a single case started from caseSeed is this same one:
// with base 66, case 10 replays as seed 76.
std::string fuzzCase(uint64_t caseSeed, const std::vector<uint8_t>& bytes, size_t given) {
    const std::string seed = std::to_string(caseSeed);
    return "case seed " + seed + " (replay: VANTREL_FUZZ_SEED=" + seed +
           " VANTREL_FUZZ_CASES=1), " + std::to_string(given) + " of " +
           std::to_string(bytes.size()) + " bytes: " + printable(bytes);
}

std::string fuzzCase(uint64_t caseSeed, const std::vector<uint8_t>& bytes) {
    return fuzzCase(caseSeed, bytes, bytes.size());
}
