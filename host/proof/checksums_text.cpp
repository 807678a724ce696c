/*
 * Puts a track's four checksums on one line, picking the hex case by kind of checksum.
 */
#include "proof/checksums_text.h"

#include "core/hex_text.h"

std::string checksumsText(const TrackChecksums& sums) {
    return "Copy CRC " + upperHex(sums.copyCrc) + " (without null samples " +
           upperHex(sums.copyCrcWithoutNullSamples) + ")  AccurateRip v1 " +
           lowerHex(sums.accurateRipV1) + ", v2 " + lowerHex(sums.accurateRipV2);
}
