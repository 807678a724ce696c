// The checksums a rip prints, worked out again the slow, plain way, apart
// from the host's streaming code: a CRC one bit at a time, the null samples
// taken out before it, and AccurateRip's sums over the whole track at once.
#pragma once

#include <cstdint>
#include <vector>

namespace oracle {

uint32_t bitwiseCrc32(const std::vector<uint8_t>& bytes);

// The bytes without the 16-bit samples that are 0.
std::vector<uint8_t> withoutNullSamples(const std::vector<uint8_t>& pcm);

struct AccurateRipSums {
    uint32_t v1;
    uint32_t v2;
};

// frames: the track's 32-bit words; the first and the last audio track of
// a disc leave out 2939 frames at the start and 2940 at the end.
AccurateRipSums accurateRip(const std::vector<uint32_t>& frames, bool firstTrack, bool lastTrack);

// The disc's track at `index` as a drive reads it `offset` frames later
// (earlier when negative): the same count of frames taken from the disc's
// tracks laid end to end, silence before the first and after the last.
std::vector<uint32_t> shiftedTrack(const std::vector<std::vector<uint32_t>>& disc, size_t index,
                                   int offset);

// Its checksums, the first and last track of the disc counted short.
AccurateRipSums accurateRipShifted(const std::vector<std::vector<uint32_t>>& disc, size_t index,
                                   int offset);

} // namespace oracle
