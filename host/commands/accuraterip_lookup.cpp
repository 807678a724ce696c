#include "commands/accuraterip_lookup.h"

#include "console/interrupt.h"
#include "platform/http_get.h"

AccurateRipLookup lookUpAccurateRip(const std::string& base, const AccurateRipDiscId& disc,
                                    const DiscChecksums& tracks) {
    AccurateRipLookup lookup;
    const std::string url = base + "/" + accurateRipFilePath(disc);
    // Ctrl+C cancels the question: the run ends without its answer.
    const HttpFile file =
        httpGet(url, kMostAccurateRipFileBytes, kHttpTimeLimitMilliseconds, interrupted);
    if (file.answer == HttpFile::Answer::Cancelled) {
        lookup.cancelled = true;
        return lookup;
    }
    if (file.answer == HttpFile::Answer::NotFound) {
        for (const std::optional<TrackChecksums>& track : tracks)
            lookup.verdicts.push_back(track ? "disc not in the database" : "");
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
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (!tracks[t]) {
            lookup.verdicts.emplace_back();
            continue;
        }
        const AccurateRipMatch match = matchAccurateRipTrack(pressings, t, *tracks[t]);
        lookup.verdicts.push_back(accurateRipVerdictText(match, *tracks[t]));
        lookup.notAccurate += match.accurate ? 0 : 1;
    }
    return lookup;
}

AccurateRipLookup askAccurateRip(const AccurateRipChoice& choice, const DiscIds& ids,
                                 const DiscChecksums& tracks) {
    if (!choice.ask)
        return AccurateRipLookup{};
    if (!ids.accurateRipKnown) {
        AccurateRipLookup lookup;
        lookup.outcome.notes.push_back("the AccurateRip database was not asked: the disc's "
                                       "AccurateRip ID is not known");
        return lookup;
    }
    return lookUpAccurateRip(choice.base, ids.accurateRip, tracks);
}
