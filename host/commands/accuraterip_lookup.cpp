#include "commands/accuraterip_lookup.h"

#include "platform/http_get.h"

AccurateRipLookup lookUpAccurateRip(const std::string& base, const AccurateRipDiscId& disc,
                                    const std::vector<TrackChecksums>& tracks) {
    AccurateRipLookup lookup;
    const std::string url = base + "/" + accurateRipFilePath(disc);
    const HttpFile file = httpGet(url, kMostAccurateRipFileBytes);
    if (file.answer == HttpFile::Answer::NotFound) {
        lookup.verdicts.assign(tracks.size(), "disc not in the database");
        return lookup;
    }
    if (file.answer == HttpFile::Answer::Unreached) {
        lookup.outcome.notes.push_back("the AccurateRip database was not asked: " + file.what +
                                       " (" + url + ")");
        return lookup;
    }
    std::vector<AccurateRipPressing> pressings;
    const Outcome read = readAccurateRipFile(file.bytes.data(), file.bytes.size(), disc, pressings);
    if (!read.ok) {
        lookup.outcome.warnings.push_back(read.error + "; no track is checked against it (" + url +
                                          ")");
        return lookup;
    }
    const std::vector<AccurateRipMatch> matches = matchAccurateRip(pressings, tracks);
    for (size_t t = 0; t < matches.size(); ++t) {
        lookup.verdicts.push_back(accurateRipVerdictText(matches[t], tracks[t]));
        lookup.notAccurate += matches[t].accurate ? 0 : 1;
    }
    return lookup;
}
