// The image verify and rip prove in their tests: three audio tracks of one
// BIN at sectors 0, 20 and 35, the lead-out at 60, each track numbered from a
// seed of its own, with its checksums worked out by the tests' own simple
// implementations.
#pragma once

#include "host/expected_output.h"
#include "host/host_install.h"
#include "support/checksum_oracle.h"

#include <cstdint>
#include <string>
#include <vector>

struct ProvedTrack {
    Bytes pcm;
    uint32_t crc = 0;
    oracle::AccurateRipSums sums{};
};

// disc.bin and disc.cue written in `host`'s folder; the tracks in disc order.
std::vector<ProvedTrack> writeThreeTrackDisc(const HostInstall& host);

// 8 hex digits, as logs (upper case) and AccurateRip files' names (lower) write them.
std::string hex(uint32_t value, bool upper);

// A track rip's log of the disc: each track's Copy CRC, and `track3Status`
// under track 3 (what AccurateRip said of it).
std::string trackModeLog(const std::vector<uint32_t>& crcs, const std::string& track3Status = "");
