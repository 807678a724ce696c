#include "proof/accuraterip_match.h"

#include "core/hex_text.h"

AccurateRipMatch matchAccurateRipTrack(const std::vector<AccurateRipPressing>& pressings,
                                       size_t index, const TrackChecksums& track) {
    AccurateRipMatch match;
    for (const AccurateRipPressing& pressing : pressings) {
        if (index >= pressing.tracks.size())
            continue;
        const AccurateRipEntry& entry = pressing.tracks[index];
        match.database.push_back(entry);
        const int version = entry.checksum == track.accurateRipV2   ? 2
                            : entry.checksum == track.accurateRipV1 ? 1
                                                                    : 0;
        // An entry no rip stands behind vouches for nothing.
        if (version == 0 || entry.confidence == 0)
            continue;
        // The most rips that agree; at a tie, the newer checksum.
        if (!match.accurate || entry.confidence > match.confidence ||
            (entry.confidence == match.confidence && version > match.version)) {
            match.accurate = true;
            match.confidence = entry.confidence;
            match.version = version;
        }
    }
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

std::string accurateRipVerdictText(const AccurateRipMatch& match, const TrackChecksums& track) {
    if (match.accurate)
        return "accurately ripped (confidence " + std::to_string(match.confidence) + ", v" +
               std::to_string(match.version) + ")";
    std::string text = "not accurate: v1 " + lowerHex(track.accurateRipV1) + ", v2 " +
                       lowerHex(track.accurateRipV2) + "; the database has ";
    for (size_t i = 0; i < match.database.size(); ++i)
        text += (i > 0 ? ", " : "") + lowerHex(match.database[i].checksum) + " (confidence " +
                std::to_string(match.database[i].confidence) + ")";
    if (match.database.empty())
        text += "nothing for this track";
    return text;
}
