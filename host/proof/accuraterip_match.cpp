/*
 * Compares a rip's track checksums with the AccurateRip pressings of its disc and words the
 * results. matchAccurateRipDisc first tries each track as it was read; unmatched tracks whose
 * windows were kept are then tried at shifted offsets by v1, in rounds. In each round bestOffset
 * picks the one pressing and offset that match the most open tracks, and those tracks leave the
 * list. A track is known by its position in disc order, which is the same in the pressings, the
 * results and the shifted checksums.
 */
#include "proof/accuraterip_match.h"

#include "core/hex_text.h"
#include "proof/accuraterip_offsets.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A checksum that can match: 0 stands for a track too short to count, and
// an entry no rip stands behind (confidence 0) vouches for nothing.
bool matches(const AccurateRipEntry& entry, uint32_t checksum) {
    return entry.checksum != 0 && entry.confidence != 0 && entry.checksum == checksum;
}

// Holds the pressing's checksum for the track at `index`, if it has one.
const AccurateRipEntry* entryOf(const AccurateRipPressing& pressing, size_t index) {
    // The pointer leads into the pressing itself, so it lasts only as long as the pressing's track
    // list is unchanged.
    return index < pressing.tracks.size() ? &pressing.tracks[index] : nullptr;
}

// Searches all pressings, since a track's v2 may stand in another pressing than the one whose v1
// matched.
bool anyPressingHas(const std::vector<AccurateRipPressing>& pressings, size_t index,
                    uint32_t checksum) {
    return std::any_of(pressings.begin(), pressings.end(), [&](const AccurateRipPressing& p) {
        const AccurateRipEntry* entry = entryOf(p, index);
        return entry != nullptr && matches(*entry, checksum);
    });
}

// The offset at which one pressing matches the most of the open tracks by
// v1; at a tie the smallest shift (the later read first), then the first pressing.
struct OffsetChoice {
    size_t count = 0;
    int offset = 0;
    size_t pressing = 0;

    // With equal counts, 6 beats -12 and +6 beats -6. An equal count at the same offset is
    // refused, which keeps the earlier pressing.
    bool takes(size_t otherCount, int otherOffset) const {
        if (otherCount != count)
            return otherCount > count;
        if (std::abs(otherOffset) != std::abs(offset))
            return std::abs(otherOffset) < std::abs(offset);
        return otherOffset > offset;
    }
};

OffsetChoice bestOffset(const std::vector<AccurateRipPressing>& pressings,
                        const std::vector<size_t>& open, const std::vector<ShiftedV1>& shifted) {
    OffsetChoice best;
    // One slot for each offset, negative ones first and offset 0 in the middle, so slot `at`
    // stands for at - kMostAccurateRipOffset.
    std::vector<size_t> counts(2 * kMostAccurateRipOffset + 1);
    for (size_t p = 0; p < pressings.size(); ++p) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const size_t t : open) {
            const AccurateRipEntry* entry = entryOf(pressings[p], t);
            if (entry == nullptr)
                continue;
            // Counts, for each offset, the open tracks this pressing confirms; a shift that has no
            // checksum adds nothing.
            for (size_t at = 0; at < counts.size(); ++at)
                if (shifted[t][at] && matches(*entry, *shifted[t][at]))
                    ++counts[at];
        }
        counts[kMostAccurateRipOffset] = 0; // offset 0 was tried first
        for (size_t at = 0; at < counts.size(); ++at) {
            const int offset = static_cast<int>(at) - kMostAccurateRipOffset;
            // Without the test for 0, `best` could name an offset that matches nothing; a count
            // left at 0 is what ends the caller's rounds.
            if (counts[at] > 0 && best.takes(counts[at], offset))
                best = OffsetChoice{counts[at], offset, p};
        }
    }
    return best;
}

} // namespace

AccurateRipMatch matchAccurateRipTrack(const std::vector<AccurateRipPressing>& pressings,
                                       size_t index, const TrackChecksums& track) {
    AccurateRipMatch match;
    for (const AccurateRipPressing& pressing : pressings) {
        const AccurateRipEntry* entry = entryOf(pressing, index);
        if (entry == nullptr)
            continue;
        match.database.push_back(*entry);
        // v2 is tested first, so an entry equal to both checksums counts as version 2.
        const int version = matches(*entry, track.accurateRipV2)   ? 2
                            : matches(*entry, track.accurateRipV1) ? 1
                                                                   : 0;
        if (version == 0)
            continue;
        // The most rips that agree; at a tie, the newer checksum.
        if (!match.accurate || entry->confidence > match.confidence ||
            (entry->confidence == match.confidence && version > match.version)) {
            // Entries matching as v1 with confidence 5, v1 with 9 and v2 with 9 end as confidence
            // 9, version 2.
            match.accurate = true;
            match.confidence = entry->confidence;
            match.version = version;
        }
    }
    // The collected entries serve only to show what the database holds when nothing matched.
    if (match.accurate)
        match.database.clear();
    return match;
}

std::vector<AccurateRipMatch> matchAccurateRip(const std::vector<AccurateRipPressing>& pressings,
                                               const std::vector<TrackChecksums>& tracks) {
    std::vector<AccurateRipMatch> matches;
    for (size_t t = 0; t < tracks.size(); ++t)
        matches.push_back(matchAccurateRipTrack(pressings, t, tracks[t]));
    return matches;
}

AccurateRipDiscMatch matchAccurateRipDisc(const std::vector<AccurateRipPressing>& pressings,
                                          const std::vector<const TrackChecksums*>& disc,
                                          const ShiftedV2& shiftedV2) {
    AccurateRipDiscMatch result;
    result.tracks.resize(disc.size());
    std::vector<ShiftedV1> shifted(disc.size());
    std::vector<size_t> open; // tracks that match nowhere yet
    for (size_t t = 0; t < disc.size(); ++t) {
        // A null entry keeps a track's place in the disc order, and its result stays as
        // constructed.
        if (disc[t] == nullptr)
            continue;
        result.tracks[t] = matchAccurateRipTrack(pressings, t, *disc[t]);
        // Without kept windows a track is not tried at other offsets and keeps its first result.
        // `shifted` is filled for open tracks only, the ones bestOffset looks at.
        if (!result.tracks[t].accurate && disc[t]->windows.kept) {
            open.push_back(t);
            shifted[t] = shiftedAccurateRipV1(disc, t);
        }
    }
    // Each round settles at least one track, because the test below repeats the one bestOffset
    // counted by, so the list shrinks until it is empty or nothing matches.
    while (!open.empty()) {
        const OffsetChoice best = bestOffset(pressings, open, shifted);
        if (best.count == 0)
            break;
        // Pressings are numbered from 1 here. 256 is above any 8-bit confidence, so the first
        // matched track replaces it and the lowest confidence of the round remains.
        AccurateRipOffsetMatch found{best.offset, best.pressing + 1, 256, 0};
        // Turns the offset back into its slot, the reverse of the step in bestOffset.
        const size_t at = static_cast<size_t>(best.offset + kMostAccurateRipOffset);
        std::vector<size_t> left;
        for (const size_t t : open) {
            const AccurateRipEntry* entry = entryOf(pressings[best.pressing], t);
            if (entry == nullptr || !shifted[t][at] || !matches(*entry, *shifted[t][at])) {
                left.push_back(t);
                continue;
            }
            AccurateRipMatch& match = result.tracks[t];
            match.accurate = true;
            match.offset = best.offset;
            match.pressing = found.pressing;
            match.confidence = entry->confidence;
            match.database.clear();
            // v2 is asked for only at the offset v1 has settled; with no callback or no value, the
            // match stands on v1 alone.
            const std::optional<uint32_t> v2 =
                shiftedV2 ? shiftedV2(t, best.offset) : std::optional<uint32_t>();
            match.versions = v2 && anyPressingHas(pressings, t, *v2) ? "v1+v2" : "v1";
            found.confidence = std::min(found.confidence, match.confidence);
            ++found.tracks;
        }
        result.offsets.push_back(found);
        // The next round sees only the tracks this one left, still in disc order.
        open.swap(left);
    }
    return result;
}

std::string offsetText(int offset) {
    // std::to_string writes the minus sign itself, so 6 becomes "+6", -12 stays "-12" and 0 has no
    // sign.
    return (offset > 0 ? "+" : "") + std::to_string(offset);
}

// Shifted matches carry a pressing and `versions`, unshifted ones only `version`, so the offset is
// tested first to choose the wording.
std::string accurateRipVerdictText(const AccurateRipMatch& match, const TrackChecksums& track) {
    if (match.accurate && match.offset != 0)
        return "accurately ripped with offset " + offsetText(match.offset) + " (pressing " +
               std::to_string(match.pressing) + ", confidence " + std::to_string(match.confidence) +
               ", " + match.versions + ")";
    if (match.accurate)
        return "accurately ripped (confidence " + std::to_string(match.confidence) + ", v" +
               std::to_string(match.version) + ")";
    std::string text = "not accurate: v1 " + lowerHex(track.accurateRipV1) + ", v2 " +
                       lowerHex(track.accurateRipV2) + "; the database has ";
    for (size_t i = 0; i < match.database.size(); ++i)
        text += (i > 0 ? ", " : "") + lowerHex(match.database[i].checksum) + " (confidence " +
                std::to_string(match.database[i].confidence) + ")";
    // The list is empty when no pressing has an entry for this track.
    if (match.database.empty())
        text += "nothing for this track";
    return text;
}

// Words one round of matchAccurateRipDisc: the track count is that round's, and the confidence is
// the lowest among its tracks.
std::string accurateRipOffsetText(const AccurateRipOffsetMatch& match, size_t discTracks) {
    return "accurately ripped with offset " + offsetText(match.offset) + ": " +
           std::to_string(match.tracks) + " of " + std::to_string(discTracks) +
           " tracks (pressing " + std::to_string(match.pressing) + ", confidence " +
           std::to_string(match.confidence) + ")";
}
