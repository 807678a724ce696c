/*
 * Computes a track's CRCs and AccurateRip checksums while its audio arrives in chunks of any size.
 * add() cuts the bytes into whole frames and holds back a remainder; addFrames feeds the CRCs with
 * every frame but the AccurateRip sums with just those inside the counted range. On request the
 * first and last frames are kept as well, the last in a ring that result() puts in order. Chunks
 * must come in track order, since a frame's position is its multiplier.
 */
#include "proof/track_checksums.h"

#include "proof/crc32.h"

#include <algorithm>
#include <cstring>

TrackChecksummer::TrackChecksummer(uint64_t frameCount, DiscEdges edges, bool keepOffsetWindows)
    : keepWindows_(keepOffsetWindows) {
    sums_.windows.kept = keepOffsetWindows;
    // Both bounds are frame positions counted from 1, and both are inclusive.
    firstCounted_ = edges.firstAudioTrack ? kAccurateRipEdgeFrames : 1;
    if (!edges.lastAudioTrack)
        lastCounted_ = UINT64_MAX;
    else if (frameCount >= kAccurateRipEdgeFrames)
        lastCounted_ = frameCount - kAccurateRipEdgeFrames;
    else
        lastCounted_ = 0; // nothing counts
}

void TrackChecksummer::add(const uint8_t* bytes, size_t size) {
    // With 4-byte frames, a chunk of 6 bytes gives one frame and leaves 2 bytes; the next 6 first
    // complete that frame, then give one more. A chunk too small to complete it is just stored.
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
    // Bytes held here are in none of the checksums until a later call completes their frame.
    partialBytes_ = size - whole * kBytesPerFrame;
    std::memcpy(partial_, bytes + whole * kBytesPerFrame, partialBytes_);
}

void TrackChecksummer::addFrames(const uint8_t* frames, size_t count) {
    if (count == 0)
        return;
    const size_t bytes = count * kBytesPerFrame;
    crc32UpdateWithAndWithoutZeroSamples(sums_.copyCrc, sums_.copyCrcWithoutNullSamples, frames,
                                         bytes, sums_.bytesWithoutNullSamples);

    if (keepWindows_)
        keepWindows(frames, count);

    // k of this block's first frame, and the part of the block that counts.
    const uint64_t firstK = sums_.frames + 1;
    const uint64_t lastK = sums_.frames + count;
    sums_.frames += count;
    // If 100 frames went before and this block has 50, k runs from 101 to 150. With firstCounted_
    // at 120, counting starts 19 frames into the block and takes 31.
    const uint64_t from = std::max(firstK, firstCounted_);
    const uint64_t to = std::min(lastK, lastCounted_);
    // Has to be tested before the unsigned subtraction below, which would wrap for a block wholly
    // outside the range.
    if (from > to)
        return;
    const uint8_t* counted = frames + (from - firstK) * kBytesPerFrame;
    const size_t countedFrames = static_cast<size_t>(to - from + 1);
    // k is taken mod 2^32: no CD track comes near 2^32 frames.
    if (keepWindows_)
        addCounted<true>(counted, countedFrames, static_cast<uint32_t>(from));
    else
        addCounted<false>(counted, countedFrames, static_cast<uint32_t>(from));
}

template <bool kPlainSum>
void TrackChecksummer::addCounted(const uint8_t* counted, size_t count, uint32_t k) {
    uint32_t lowSum = sums_.accurateRipV1, highSum = highSum_, plainSum = sums_.windows.countedSum;
    for (size_t i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, counted + i * kBytesPerFrame, kBytesPerFrame);
        // The product needs 64 bits: v1 sums the low halves, v2 both halves. A word of 0x80000000
        // at k = 3 gives 0x180000000, adding 0x80000000 to v1 and 0x80000001 to v2.
        const uint64_t product = uint64_t{word} * (k + static_cast<uint32_t>(i));
        lowSum += static_cast<uint32_t>(product);
        highSum += static_cast<uint32_t>(product >> 32);
        // Taken over the same frames as v1: raising every k by one would add exactly this sum to
        // it.
        if (kPlainSum)
            plainSum += word;
    }
    highSum_ = highSum;
    sums_.accurateRipV1 = lowSum;
    sums_.accurateRipV2 = lowSum + highSum;
    sums_.windows.countedSum = plainSum;
}

void TrackChecksummer::keepWindows(const uint8_t* frames, size_t count) {
    std::vector<uint32_t>& head = sums_.windows.head;
    const size_t toHead = std::min(count, kOffsetWindowFrames - head.size());
    if (toHead > 0) {
        head.resize(head.size() + toHead);
        std::memcpy(head.data() + head.size() - toHead, frames, toHead * kBytesPerFrame);
    }
    // Only the block's last frames can stay in the ring.
    const size_t skipped = count > kOffsetWindowFrames ? count - kOffsetWindowFrames : 0;
    frames += skipped * kBytesPerFrame;
    count -= skipped;
    // Until the ring is full, frames are appended and ringNext_ does not move.
    if (ring_.size() < kOffsetWindowFrames) {
        const size_t grown = std::min(count, kOffsetWindowFrames - ring_.size());
        ring_.resize(ring_.size() + grown);
        std::memcpy(ring_.data() + ring_.size() - grown, frames, grown * kBytesPerFrame);
        frames += grown * kBytesPerFrame;
        count -= grown;
    }
    // Once full, ringNext_ marks the oldest frame, the next to be overwritten. In a ring of 10
    // with ringNext_ at 8, five frames go in as 2 at the end and 3 at the front, leaving ringNext_
    // at 3.
    while (count > 0) {
        const size_t run = std::min(count, kOffsetWindowFrames - ringNext_);
        std::memcpy(ring_.data() + ringNext_, frames, run * kBytesPerFrame);
        ringNext_ = (ringNext_ + run) % kOffsetWindowFrames;
        frames += run * kBytesPerFrame;
        count -= run;
    }
}

// The tail is rebuilt on each call, from the oldest frame to the ring's end and then from its
// start, so more audio may be added afterwards. The reference is to the running sums, which a
// later add() changes.
const TrackChecksums& TrackChecksummer::result() {
    if (keepWindows_) {
        std::vector<uint32_t>& tail = sums_.windows.tail;
        tail.assign(ring_.begin() + static_cast<std::ptrdiff_t>(ringNext_), ring_.end());
        tail.insert(tail.end(), ring_.begin(),
                    ring_.begin() + static_cast<std::ptrdiff_t>(ringNext_));
    }
    return sums_;
}
