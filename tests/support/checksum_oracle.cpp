/*
 * Computes a CRC-32 and the AccurateRip sums from whole buffers in memory, keeping nothing between
 * calls. For a drive offset, accurateRipShifted has shiftedTrack rebuild the track from the whole
 * disc, then sums it with the first and last flags taken from its place there.
 */
#include "support/checksum_oracle.h"

namespace oracle {

uint32_t bitwiseCrc32(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::vector<uint8_t> withoutNullSamples(const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> kept;
    // A sample stays when either byte is set, so 00 01 is kept whole. An odd byte at the end is
    // dropped.
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        if (pcm[i] != 0 || pcm[i + 1] != 0) {
            kept.push_back(pcm[i]);
            kept.push_back(pcm[i + 1]);
        }
    return kept;
}

AccurateRipSums accurateRip(const std::vector<uint32_t>& frames, bool firstTrack, bool lastTrack) {
    // Counted in 64 bits and cut down to 32 at the end.
    const uint64_t count = frames.size();
    uint64_t v1 = 0, v2 = 0;
    for (uint64_t k = 1; k <= count; ++k) {
        if (firstTrack && k < 2940)
            continue;
        // Of 10000 frames the last one counted is k = 7060. Adding to k, not subtracting from
        // count, keeps a track shorter than 2940 frames from wrapping.
        if (lastTrack && k + 2940 > count)
            continue;
        const uint64_t product = static_cast<uint64_t>(frames[k - 1]) * k;
        v1 += product % 0x100000000ull;
        // v2 also takes the product's high half: frame 0x80000000 at k = 2 adds 0 to v1 and 1 to
        // v2.
        v2 += product % 0x100000000ull + product / 0x100000000ull;
    }
    return {static_cast<uint32_t>(v1 % 0x100000000ull), static_cast<uint32_t>(v2 % 0x100000000ull)};
}

std::vector<uint32_t> shiftedTrack(const std::vector<std::vector<uint32_t>>& disc, size_t index,
                                   int offset) {
    std::vector<uint32_t> whole;
    long long start = 0;
    for (size_t t = 0; t < disc.size(); ++t) {
        if (t == index)
            start = static_cast<long long>(whole.size());
        whole.insert(whole.end(), disc[t].begin(), disc[t].end());
    }
    std::vector<uint32_t> track;
    for (size_t i = 0; i < disc[index].size(); ++i) {
        // Signed, so that a negative offset in the first track falls below 0 and gives silence.
        const long long at = start + offset + static_cast<long long>(i);
        track.push_back(at < 0 || at >= static_cast<long long>(whole.size())
                            ? 0
                            : whole[static_cast<size_t>(at)]);
    }
    return track;
}

AccurateRipSums accurateRipShifted(const std::vector<std::vector<uint32_t>>& disc, size_t index,
                                   int offset) {
    return accurateRip(shiftedTrack(disc, index, offset), index == 0, index + 1 == disc.size());
}

} // namespace oracle
