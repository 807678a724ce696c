/*
 * Picks the rip in a log file that belongs to the disc being proved. Each rip is tested by a
 * helper that returns an empty text for a fit or the reason against it; chooseRip keeps the last
 * fit and gathers the reasons for the failure message. The disc's audio track numbers and sector
 * counts are parallel lists and must be of equal length.
 */
#include "proof/log_rips.h"

#include <algorithm>
#include <numeric>

namespace {

bool listed(const std::vector<int>& numbers, int number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// "" when the rip fits the disc; else what does not fit.
std::string mismatch(const ExtractionLog& rip, const DiscShape& disc) {
    // Without a table just the track numbers can be tested. A rip with fewer tracks than the disc
    // fits too, as does one that lists none.
    if (rip.toc.tracks.empty()) {
        for (const LoggedTrack& track : rip.tracks)
            if (!listed(disc.audioTracks, track.number))
                return "it has a track " + std::to_string(track.number);
        return "";
    }
    // Filled in the disc's order, whatever the order of the table, so that it can be compared with
    // disc.sectors directly. A track the table lacks stays 0.
    std::vector<uint64_t> sectors(disc.audioTracks.size(), 0);
    size_t audio = 0;
    for (size_t i = 0; i < rip.toc.tracks.size(); ++i) {
        const int number = rip.toc.tracks[i].number;
        const auto at = std::find(disc.audioTracks.begin(), disc.audioTracks.end(), number);
        if (at != disc.audioTracks.end()) {
            sectors[static_cast<size_t>(at - disc.audioTracks.begin())] = rip.tocLengths[i];
            ++audio;
        } else if (rip.toc.tracks[i].session == 1 && !listed(disc.otherTracks, number)) {
            // A first-session track the sheet does not know still counts, so the total gives the
            // rip away: for a disc of tracks 1 to 10, a table of 1 to 11 counts 11 and is refused.
            // Later sessions and the sheet's data tracks are passed over.
            ++audio;
        }
    }
    if (audio != disc.audioTracks.size())
        return "it has " + std::to_string(audio) + " tracks";
    if (sectors == disc.sectors)
        return "";
    const uint64_t logged = std::accumulate(sectors.begin(), sectors.end(), uint64_t{0});
    const uint64_t ripped = std::accumulate(disc.sectors.begin(), disc.sectors.end(), uint64_t{0});
    // Lengths of 10150 and 11850 fit a disc of 10000 and 12000, as both come to 22000. A zero,
    // such as a missing track leaves, rules this out even when the totals agree.
    if (logged == ripped && std::count(sectors.begin(), sectors.end(), 0) == 0)
        return ""; // the same audio, its gaps given to other tracks
    for (size_t t = 0; t < sectors.size(); ++t)
        if (sectors[t] != disc.sectors[t])
            return "its track " + std::to_string(disc.audioTracks[t]) + " is " +
                   std::to_string(sectors[t]) + " sectors long, the disc's " +
                   std::to_string(disc.sectors[t]);
    return "";
}

} // namespace

// The index counts from 0, so 3 gives "4th".
std::string ripOrdinal(size_t index) {
    static const char* const words[] = {"1st", "2nd", "3rd"};
    return index < 3 ? words[index] : std::to_string(index + 1) + "th";
}

Outcome chooseRip(const std::vector<ExtractionLog>& rips, const DiscShape& disc, size_t& chosen) {
    std::string why;
    bool found = false;
    for (size_t i = 0; i < rips.size(); ++i) {
        const std::string wrong = mismatch(rips[i], disc);
        if (wrong.empty()) {
            // The loop goes on after a fit, so a later one replaces it. When none fits, `chosen`
            // is left as the caller set it.
            chosen = i;
            found = true;
        } else {
            why += (why.empty() ? "" : "; ") +
                   (rips.size() == 1 ? std::string() : "the " + ripOrdinal(i) + ": ") + wrong;
        }
    }
    if (!found) {
        const std::string tracks = std::to_string(disc.audioTracks.size()) + " audio tracks";
        return Outcome::failure(rips.size() == 1
                                    ? "it is not of this disc (" + tracks + "): " + why
                                    : "none of its " + std::to_string(rips.size()) +
                                          " rips is of this disc (" + tracks + "): " + why);
    }
    Outcome outcome = Outcome::success();
    if (rips.size() > 1) {
        const ExtractionLog& rip = rips[chosen];
        outcome.notes.push_back("the log's " + ripOrdinal(chosen) + " rip" +
                                (rip.date.empty() ? "" : ", " + rip.date + ",") +
                                " is the one of this disc (the file holds " +
                                std::to_string(rips.size()) + ")");
    }
    return outcome;
}
