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

// Each track's checksums as a drive reads the disc `offset` frames later
// (checksum_oracle's plain working): what another pressing's rips give.
std::vector<oracle::AccurateRipSums> shiftedSums(const std::vector<ProvedTrack>& tracks,
                                                 int offset);

// A track rip's log of the disc: each track's Copy CRC, and `track3Status`
// under track 3 (what AccurateRip said of it).
std::string trackModeLog(const std::vector<uint32_t>& crcs, const std::string& track3Status = "");

// The disc's IDs, worked out by hand (three_track_disc.cpp), and the name of
// its file in the AccurateRip database (in 3/7/0/).
extern const char kThreeTrackDiscFile[];
constexpr uint32_t kThreeTrackId1 = 0x73, kThreeTrackId2 = 0x182, kThreeTrackFreedbId = 0x06000003;

// One pressing's record in the database's file: the disc's IDs (another
// id2 or id1 if given), and each track's confidence and checksum.
Bytes accurateRipRecord(const std::vector<std::pair<int, uint32_t>>& tracks,
                        uint32_t id2 = kThreeTrackId2, uint32_t id1 = kThreeTrackId1);

// A database served by with_http_server.py (at `server`, from the folder
// `served`) under `name`, with `file` as the disc's file: its base.
std::string serveDiscFile(const std::string& server, const std::string& served,
                          const std::string& name, const Bytes& file);

// An image rip's log: one Copy CRC for the whole range.
std::string imageModeLog(uint32_t rangeCrc);
