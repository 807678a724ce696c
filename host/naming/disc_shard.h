// One share of a library (--shard K/N): the discs whose path below the
// folder searched hashes into share K of N, so that N runs, on as many
// machines, each take their own discs of one library and none twice. The
// hash is FNV-1a (64 bits) of the path's UTF-8 bytes, its folders split by
// '/' whichever slash was found, its case as found: the same disc falls into
// the same share on every machine. No Windows calls.
#pragma once

#include "core/outcome.h"

#include <cstdint>
#include <string_view>

struct DiscShard {
    uint32_t index = 1; // K, from 1
    uint32_t count = 1; // N; 1/1 is every disc
};

// "K/N" with 1 <= K <= N: fails with the reason otherwise.
Outcome parseDiscShard(std::string_view text, DiscShard& shard);

uint64_t stablePathHash(std::string_view path);

bool isInShard(const DiscShard& shard, std::string_view path);
