#include "proof/track_checksums.h"

#include "proof/crc32.h"

#include <algorithm>
#include <cstring>

TrackChecksummer::TrackChecksummer(uint64_t frameCount, DiscEdges edges) {
    firstCounted_ = edges.firstAudioTrack ? kAccurateRipEdgeFrames : 1;
    if (!edges.lastAudioTrack)
        lastCounted_ = UINT64_MAX;
    else if (frameCount >= kAccurateRipEdgeFrames)
        lastCounted_ = frameCount - kAccurateRipEdgeFrames;
    else
        lastCounted_ = 0; // nothing counts
}

void TrackChecksummer::add(const uint8_t* bytes, size_t size) {
    if (partialBytes_ > 0) {
        const size_t taken = std::min(size, kBytesPerFrame - partialBytes_);
        std::memcpy(partial_ + partialBytes_, bytes, taken);
        partialBytes_ += taken;
        bytes += taken;
        size -= taken;
        if (partialBytes_ < kBytesPerFrame)
            return;
        addFrames(partial_, 1);
        partialBytes_ = 0;
    }
    const size_t whole = size / kBytesPerFrame;
    addFrames(bytes, whole);
    partialBytes_ = size - whole * kBytesPerFrame;
    std::memcpy(partial_, bytes + whole * kBytesPerFrame, partialBytes_);
}

void TrackChecksummer::addFrames(const uint8_t* frames, size_t count) {
    if (count == 0)
        return;
    const size_t bytes = count * kBytesPerFrame;
    crc32UpdateWithAndWithoutZeroSamples(sums_.copyCrc, sums_.copyCrcWithoutNullSamples, frames,
                                         bytes, sums_.bytesWithoutNullSamples);

    // k of this block's first frame, and the part of the block that counts.
    const uint64_t firstK = sums_.frames + 1;
    const uint64_t lastK = sums_.frames + count;
    sums_.frames += count;
    const uint64_t from = std::max(firstK, firstCounted_);
    const uint64_t to = std::min(lastK, lastCounted_);
    if (from > to)
        return;
    const uint8_t* counted = frames + (from - firstK) * kBytesPerFrame;
    const size_t countedFrames = static_cast<size_t>(to - from + 1);
    // k is taken mod 2^32: no CD track comes near 2^32 frames.
    const uint32_t k = static_cast<uint32_t>(from);
    uint32_t lowSum = sums_.accurateRipV1, highSum = highSum_;
    for (size_t i = 0; i < countedFrames; ++i) {
        uint32_t word;
        std::memcpy(&word, counted + i * kBytesPerFrame, kBytesPerFrame);
        const uint64_t product = uint64_t{word} * (k + static_cast<uint32_t>(i));
        lowSum += static_cast<uint32_t>(product);
        highSum += static_cast<uint32_t>(product >> 32);
    }
    highSum_ = highSum;
    sums_.accurateRipV1 = lowSum;
    sums_.accurateRipV2 = lowSum + highSum;
}
