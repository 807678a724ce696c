/*
 * Answers which parts of a table of contents are known and consistent, and fills the gaps in a
 * sheet's table from the extraction log's. completeTocFromLog first makes sure the log's table is
 * complete and in order, then has firstDifference compare the two wherever both have a value. Only
 * when they agree does the log's table replace the sheet's; otherwise the sheet's stays and a
 * warning names the first difference.
 */
#include "proof/disc_toc.h"

#include <string>

namespace {

const TocTrack* findTrack(const DiscToc& toc, int number) {
    for (const TocTrack& track : toc.tracks)
        if (track.number == number)
            return &track;
    return nullptr;
}

std::string sectors(uint32_t count) {
    return "sector " + std::to_string(count);
}

// Where the sheet's table and the log's differ on what both know, or "".
std::string firstDifference(const DiscToc& toc, const DiscToc& logToc) {
    for (size_t i = 0; i < toc.tracks.size(); ++i) {
        const TocTrack& track = toc.tracks[i];
        const TocTrack* logged = findTrack(logToc, track.number);
        if (logged == nullptr)
            return "the log has no track " + std::to_string(track.number);
        // Starts after a track of unknown length are not compared, since the sheet has no real
        // value for them.
        if (toc.known(i) && logged->offset != track.offset)
            return "track " + std::to_string(track.number) + " starts at " +
                   sectors(logged->offset) + " in the log, at " + sectors(track.offset) +
                   " by the sheet";
    }
    for (const TocTrack& logged : logToc.tracks) {
        if (findTrack(toc, logged.number) != nullptr)
            continue;
        // The sheet may leave out an enhanced CD's data session, whose
        // first track follows the audio's lead-out by the session gap.
        if (logged.session == 1)
            return "the sheet has no track " + std::to_string(logged.number);
        // Only the track numbered right after the sheet's last is held to the gap; later ones in
        // the data session follow it at their own offsets.
        if (toc.leadOutKnown() && logged.number == toc.tracks.back().number + 1 &&
            logged.offset != toc.leadOut + kSessionGapSectors)
            return "the data session starts at " + sectors(logged.offset) +
                   " in the log, not a session gap after the audio's end at " +
                   sectors(toc.leadOut);
    }
    // With an extra data track in the log, its lead-out lies after that track and would differ
    // from the sheet's without being wrong, so the ends are compared only for equal track counts.
    if (toc.leadOutKnown() && logToc.tracks.size() == toc.tracks.size() &&
        logToc.leadOut != toc.leadOut)
        return "the disc ends at " + sectors(logToc.leadOut) + " in the log, at " +
               sectors(toc.leadOut) + " by the sheet";
    return "";
}

} // namespace

// Whether the start of the track at this index is known. Starts add up from the lengths before
// them, so if track 3 has the unknown length, indexes 0 to 2 are known and index 3 onwards is not.
bool DiscToc::known(size_t track) const {
    if (unknownLengthTrack == 0)
        return true;
    for (size_t i = 0; i < track && i < tracks.size(); ++i)
        if (tracks[i].number == unknownLengthTrack)
            return false;
    return true;
}

size_t DiscToc::audioTrackCount() const {
    size_t count = 0;
    for (const TocTrack& track : tracks)
        count += track.audio;
    return count;
}

bool tocHoldsTogether(const DiscToc& toc) {
    if (toc.tracks.empty())
        return false;
    for (size_t i = 0; i < toc.tracks.size(); ++i) {
        // Once one start is unknown the later ones are too, so there is nothing more to compare.
        if (!toc.known(i))
            break;
        if (i > 0 && (toc.tracks[i].offset <= toc.tracks[i - 1].offset ||
                      toc.tracks[i].number <= toc.tracks[i - 1].number))
            return false;
    }
    return !toc.leadOutKnown() || toc.leadOut > toc.tracks.back().offset;
}

Outcome completeTocFromLog(DiscToc& toc, const DiscToc& logToc) {
    Outcome outcome = Outcome::success();
    // A log that cannot help is passed over without a warning. The test for an empty sheet also
    // protects the tracks.back() call in firstDifference.
    if (!logToc.leadOutKnown() || !tocHoldsTogether(logToc) || toc.tracks.empty())
        return outcome;
    const std::string difference = firstDifference(toc, logToc);
    if (!difference.empty()) {
        outcome.warnings.push_back("the extraction log's table of contents differs from the "
                                   "sheet's (" +
                                   difference + "); the sheet's is used");
        return outcome;
    }
    DiscToc completed = logToc;
    for (TocTrack& track : completed.tracks)
        if (const TocTrack* listed = findTrack(toc, track.number)) {
            // The sheet decides what is audio and which session a track is in; tracks only the log
            // lists keep the log's values.
            track.audio = listed->audio;
            track.session = listed->session;
        }
    toc = completed;
    return outcome;
}
