// The IDs by which the disc databases know a disc, from its table of
// contents (disc_toc.h).
//   AccurateRip: over the audio tracks numbered 1 ... n in disc order,
//     id1 = sum of offsets + lead-out,
//     id2 = sum of max(offset, 1) * number + lead-out * (n + 1), both mod 2^32.
//   FreeDB: over every track, data too, the digit sums of each start in
//     whole seconds of disc time, mod 255, in the top byte; the seconds from
//     the first track to the lead-out; the track count.
//   MusicBrainz: SHA-1 of the first and last track numbers, the lead-out and
//     99 track offsets, in disc time, as upper-case hex, in base64 with
//     . _ - for + / =. An enhanced CD counts its first session only.
// The AccurateRip and FreeDB IDs take the disc's lead-out, after an
// enhanced CD's data track: where that is not known they are not guessed.
#pragma once

#include "proof/disc_toc.h"

#include <cstdint>
#include <string>
#include <vector>

struct AccurateRipDiscId {
    uint32_t id1 = 0;
    uint32_t id2 = 0;
    uint32_t freedbId = 0;
    int audioTracks = 0;
};

// False where the IDs need what the table does not know.
bool accurateRipDiscId(const DiscToc& toc, AccurateRipDiscId& id);
bool freedbDiscId(const DiscToc& toc, uint32_t& id);
bool musicBrainzDiscId(const DiscToc& toc, std::string& id);

struct DiscIds {
    bool accurateRipKnown = false;
    AccurateRipDiscId accurateRip; // its freedbId is the FreeDB ID
    bool freedbKnown = false;
    std::string musicBrainz;        // empty when not known
    std::vector<std::string> notes; // why an ID is not worked out
};

DiscIds discIds(const DiscToc& toc);
