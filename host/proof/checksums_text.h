// A track's checksums as a line of text, written the way extraction logs
// write them: CRCs in upper case, AccurateRip checksums in lower.
#pragma once

#include "proof/track_checksums.h"

#include <string>

// "Copy CRC 1A2B3C4D (without null samples 2B3C4D5E)  AccurateRip v1 6f1a9e5b, v2 88a6e4d0"
std::string checksumsText(const TrackChecksums& sums);
