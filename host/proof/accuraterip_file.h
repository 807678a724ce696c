// The AccurateRip database's file of a disc: where it lies and what it
// holds. The file is a run of records, one a pressing of the disc: the
// track count (1 byte), id1, id2 and the FreeDB ID (4 bytes each,
// little-endian), then for each track its confidence (1 byte), its checksum
// (4 bytes) and a checksum of one frame used to find a drive's offset
// (4 bytes), not used here.
#pragma once

#include "proof/disc_ids.h"
#include "core/outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AccurateRipEntry {
    uint8_t confidence = 0; // how many rips agreed
    uint32_t checksum = 0;  // v1 or v2
    uint32_t offsetFinder = 0;
};

struct AccurateRipPressing {
    std::vector<AccurateRipEntry> tracks; // one per audio track, in disc order
};

// "X/Y/Z/dBAR-NNN-ID1-ID2-FREEDB.bin": X, Y, Z the lowest, second and third
// hex digit of id1, NNN the audio track count, the IDs in lower-case hex.
std::string accurateRipFilePath(const AccurateRipDiscId& disc);

// Fails for a file cut short, with no record, or with a record of another
// disc (track count or IDs that are not `disc`'s).
Outcome readAccurateRipFile(const uint8_t* bytes, size_t size, const AccurateRipDiscId& disc,
                            std::vector<AccurateRipPressing>& pressings);
