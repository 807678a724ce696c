/*
 * Formats the disc IDs, leaving out a line for each one that is not known, so the result may be
 * empty.
 */
#include "proof/disc_ids_text.h"

#include "core/hex_text.h"

#include <cstdio>

std::string accurateRipIdText(const AccurateRipDiscId& id) {
    char count[8];
    // Padded to three digits, so 12 tracks give "012"; snprintf cuts a longer number to fit the
    // buffer.
    std::snprintf(count, sizeof count, "%03d", id.audioTracks);
    return std::string(count) + "-" + lowerHex(id.id1) + "-" + lowerHex(id.id2) + "-" +
           lowerHex(id.freedbId);
}

std::vector<std::string> discIdLines(const DiscIds& ids) {
    std::vector<std::string> lines;
    if (ids.accurateRipKnown)
        lines.push_back("AccurateRip ID " + accurateRipIdText(ids.accurateRip));
    if (ids.freedbKnown)
        lines.push_back("FreeDB ID " + lowerHex(ids.accurateRip.freedbId));
    if (!ids.musicBrainz.empty())
        lines.push_back("MusicBrainz disc ID " + ids.musicBrainz);
    return lines;
}
