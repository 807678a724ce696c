#include "proof/accuraterip_offsets.h"

namespace {

// The disc's words seen from one track: y counts frames from its first.
class DiscWords {
  public:
    DiscWords(const std::vector<const TrackChecksums*>& disc, size_t index)
        : disc_(disc), index_(index) {}

    std::optional<uint32_t> at(int64_t y) const {
        size_t t = index_;
        while (y < 0) {
            if (t == 0)
                return 0u; // before the disc's audio
            --t;
            if (disc_[t] == nullptr)
                return std::nullopt;
            y += static_cast<int64_t>(disc_[t]->frames);
        }
        while (y >= static_cast<int64_t>(disc_[t]->frames)) {
            if (t + 1 == disc_.size())
                return 0u; // past its end
            y -= static_cast<int64_t>(disc_[t]->frames);
            ++t;
            if (disc_[t] == nullptr)
                return std::nullopt;
        }
        const OffsetWindows& windows = disc_[t]->windows;
        const uint64_t fromEnd = disc_[t]->frames - static_cast<uint64_t>(y);
        if (static_cast<uint64_t>(y) < windows.head.size())
            return windows.head[static_cast<size_t>(y)];
        if (fromEnd <= windows.tail.size())
            return windows.tail[windows.tail.size() - static_cast<size_t>(fromEnd)];
        return std::nullopt;
    }

  private:
    const std::vector<const TrackChecksums*>& disc_;
    size_t index_;
};

// A run of words: their plain sum and their sum weighted by y + 1.
struct RunSums {
    uint32_t plain = 0;
    uint32_t weighted = 0;
    bool known = true;

    void add(const std::optional<uint32_t>& word, int64_t y) {
        if (!word) {
            known = false;
            return;
        }
        plain += *word;
        weighted += *word * static_cast<uint32_t>(y + 1);
    }
};

} // namespace

ShiftedV1 shiftedAccurateRipV1(const std::vector<const TrackChecksums*>& disc, size_t index) {
    ShiftedV1 shifted(2 * kMostAccurateRipOffset + 1);
    const TrackChecksums* track = disc[index];
    if (track == nullptr)
        return shifted;
    shifted[kMostAccurateRipOffset] = track->accurateRipV1;
    if (!track->windows.kept)
        return shifted;
    // The counted range, y = k - 1: first ... last.
    const int64_t frames = static_cast<int64_t>(track->frames);
    const int64_t edge = kAccurateRipEdgeFrames;
    const int64_t first = index == 0 ? edge - 1 : 0;
    const int64_t last = index + 1 == disc.size() ? frames - edge - 1 : frames - 1;
    if (last < first) {
        // Nothing counts at any offset.
        for (std::optional<uint32_t>& v1 : shifted)
            v1 = 0u;
        return shifted;
    }
    const DiscWords words(disc, index);
    const uint32_t v1 = track->accurateRipV1, counted = track->windows.countedSum;
    // Later by d: words first ... first + d - 1 go out, last + 1 ... last + d come in,
    // and every weight drops by d.
    RunSums out, in;
    for (int64_t d = 1; d <= kMostAccurateRipOffset; ++d) {
        out.add(words.at(first + d - 1), first + d - 1);
        in.add(words.at(last + d), last + d);
        if (!out.known || !in.known)
            break;
        const uint32_t plain = counted - out.plain + in.plain;
        shifted[static_cast<size_t>(kMostAccurateRipOffset + d)] =
            v1 - out.weighted + in.weighted - static_cast<uint32_t>(d) * plain;
    }
    // Earlier by d: first - d ... first - 1 come in, last - d + 1 ... last go out,
    // and every weight grows by d.
    RunSums before, after;
    for (int64_t d = 1; d <= kMostAccurateRipOffset; ++d) {
        before.add(words.at(first - d), first - d);
        after.add(words.at(last - d + 1), last - d + 1);
        if (!before.known || !after.known)
            break;
        const uint32_t plain = counted + before.plain - after.plain;
        shifted[static_cast<size_t>(kMostAccurateRipOffset - d)] =
            v1 + before.weighted - after.weighted + static_cast<uint32_t>(d) * plain;
    }
    return shifted;
}
