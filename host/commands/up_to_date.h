// Whether a disc of a run again is up to date: its own log (rip_log.h)
// complete, made from the same inputs with the same settings and versions,
// and every MP3 it names in place with the size and CRC it records. What the
// log says is taken as a claim and held against the files, never trusted.
#pragma once

#include "commands/rip_log.h"

#include <cstdint>
#include <string>
#include <vector>

struct Disc;

// The digest of what the disc is made from: the plan's own digest (the
// sheet's bytes, each file's identity and what was measured of it) and, for
// the sheet or image and each file it names and the extraction log beside
// it, its identity, size and last write time.
std::string inputsDigest(const Disc& disc);

// The digest of lines that name the programs, the format and the options.
std::string digestOfLines(const std::vector<std::string>& lines);

// The size and CRC-32 of a whole file, read through; false with the reason.
bool wholeFileCrc(const std::string& path, uint64_t& bytes, uint32_t& crc, std::string& error);

// Why the disc is not up to date by `earlier` (its log's record), or "" when
// it is: `wanted` holds the digests of this run and every output's name,
// below `outputFolder`.
std::string whyNotUpToDate(const RipLogRecord& earlier, const RipLogRecord& wanted,
                           const std::string& outputFolder);
