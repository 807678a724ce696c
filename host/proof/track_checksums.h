// A track's checksums, worked out as its PCM streams past (in the same pass
// as the encode): the Copy CRC, the same CRC without null samples, and the
// AccurateRip checksums v1 and v2.
//
// AccurateRip reads the track as 32-bit little-endian words w(k), one a
// stereo frame, k = 1 ... N. On the disc's first audio track only k >= 2940
// count, on its last only k <= N - 2940 (a drive cannot read that far into
// the lead-in and lead-out); a disc of one track has both limits.
//   v1 = sum of w(k) * k, mod 2^32
//   v2 = sum of (low 32 bits + high 32 bits of the 64-bit product w(k) * k), mod 2^32
#pragma once

#include "cd_audio.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kAccurateRipEdgeFrames = 5 * kFramesPerSector; // 2940

// What a track's v1 at another read offset (up to 2939 frames either way)
// is worked out from: the plain sum of the words v1 counts, and the track's
// first and last frames, as many as a shift can bring in or take out of
// the counted range (a first or last track's range starts or ends 2939
// frames in, so twice as many).
constexpr size_t kOffsetWindowFrames = 2 * (kAccurateRipEdgeFrames - 1) + 1; // 5879

struct OffsetWindows {
    bool kept = false;
    uint32_t countedSum = 0;    // sum of w(k) over the k v1 counts, mod 2^32
    std::vector<uint32_t> head; // the first min(N, 5879) words
    std::vector<uint32_t> tail; // the last min(N, 5879) words
};

struct TrackChecksums {
    uint32_t copyCrc = 0;
    uint32_t copyCrcWithoutNullSamples = 0;
    uint32_t accurateRipV1 = 0;
    uint32_t accurateRipV2 = 0;
    uint64_t frames = 0;                  // whole frames fed
    uint64_t bytesWithoutNullSamples = 0; // what the second CRC covers (for crc32Combine)
    OffsetWindows windows;                // kept only when asked
};

// Where the track lies on the disc: the first and the last audio track lose
// the frames AccurateRip cannot count.
struct DiscEdges {
    bool firstAudioTrack = false;
    bool lastAudioTrack = false;
};

class TrackChecksummer {
  public:
    // frameCount: the track's length N in frames, which the last track's limit needs.
    // keepOffsetWindows: also keep what v1 at other offsets needs (a plain
    // sum in the loop, and the words at either end).
    TrackChecksummer(uint64_t frameCount, DiscEdges edges, bool keepOffsetWindows = false);

    // The track's PCM in order, in blocks of any size; a block may end
    // inside a frame. A part frame left at the end counts in nothing.
    void add(const uint8_t* bytes, size_t size);

    // The sums so far; the tail window put in order on the first call
    // after the last block.
    const TrackChecksums& result();

  private:
    void addFrames(const uint8_t* frames, size_t count);
    template <bool kPlainSum> void addCounted(const uint8_t* counted, size_t count, uint32_t k);
    void keepWindows(const uint8_t* frames, size_t count);

    TrackChecksums sums_;
    uint64_t firstCounted_ = 1; // the k that AccurateRip counts: firstCounted_ ... lastCounted_
    uint64_t lastCounted_ = 0;
    uint32_t highSum_ = 0; // the high halves of the products; v1 sums the low ones
    bool keepWindows_ = false;
    std::vector<uint32_t> ring_; // the last frames fed, the oldest at ringNext_ once full
    size_t ringNext_ = 0;
    uint8_t partial_[4] = {};
    size_t partialBytes_ = 0;
};
