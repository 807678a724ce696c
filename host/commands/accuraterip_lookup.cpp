/*
 * Fetches the disc's file from the database, parses it into pressings and matches the tracks'
 * checksums against them, turning the result into text for the report. askAccurateRip decides
 * whether to ask at all and hands over to lookUpAccurateRip, which returns early at the first
 * stage that gives no answer. rereadShiftedV2 supplies the callback through which the matching
 * gets a track's v2 at another offset.
 */
#include "commands/accuraterip_lookup.h"

#include "console/interrupt.h"
#include "files/shifted_track.h"
#include "platform/http_get.h"

AccurateRipLookup lookUpAccurateRip(const std::string& base, const AccurateRipDiscId& disc,
                                    const DiscChecksums& tracks, const ShiftedV2& shiftedV2) {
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
        // Unread tracks get an empty text here too, so verdicts stays parallel to tracks. The
        // other early returns leave it empty, so check its size before indexing by track.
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
    const Outcome opened =
        readAccurateRipFile(file.bytes.data(), file.bytes.size(), disc, pressings);
    if (!opened.ok) {
        lookup.outcome.warnings.push_back(opened.error + "; no track is checked against it (" +
                                          url + ")");
        return lookup;
    }
    std::vector<const TrackChecksums*> read;
    // A null keeps an unread track's place, so that match.tracks[t] belongs to tracks[t]. The
    // pointers lead into the caller's vector, which must stay unchanged until the matching is
    // done.
    for (const std::optional<TrackChecksums>& track : tracks)
        read.push_back(track ? &*track : nullptr);
    const AccurateRipDiscMatch match = matchAccurateRipDisc(pressings, read, shiftedV2);
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (!tracks[t]) {
            lookup.verdicts.emplace_back();
            continue;
        }
        lookup.verdicts.push_back(accurateRipVerdictText(match.tracks[t], *tracks[t]));
        // Unread tracks never get here: with 12 tracks, one unread and 10 accurate, the count is
        // 1.
        lookup.notAccurate += match.tracks[t].accurate ? 0 : 1;
    }
    for (const AccurateRipOffsetMatch& offset : match.offsets)
        lookup.offsetLines.push_back(accurateRipOffsetText(offset, tracks.size()));
    return lookup;
}

AccurateRipLookup askAccurateRip(const AccurateRipChoice& choice, const DiscIds& ids,
                                 const DiscChecksums& tracks, const ShiftedV2& shiftedV2) {
    if (!choice.ask)
        return AccurateRipLookup{};
    if (!ids.accurateRipKnown) {
        AccurateRipLookup lookup;
        lookup.outcome.notes.push_back("the AccurateRip database was not asked: the disc's "
                                       "AccurateRip ID is not known");
        return lookup;
    }
    return lookUpAccurateRip(choice.base, ids.accurateRip, tracks, shiftedV2);
}

ShiftedV2 rereadShiftedV2(const CueInput& input) {
    // The callback holds input by reference, so the CueInput must outlive it. A failed reread
    // gives no value, and its error text is dropped.
    return [&input](size_t index, int offset) -> std::optional<uint32_t> {
        TrackChecksums sums;
        if (!checksumShiftedTrack(input, index, offset, sums).ok)
            return std::nullopt;
        return sums.accurateRipV2;
    };
}
