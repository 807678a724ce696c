#include "commands/album_gain.h"

#include "console/console_messages.h"
#include "console/processor_count.h"
#include "platform/parallel_work.h"
#include "tagging/id3v2_writer.h"
#include "tagging/loudness.h"

#include <algorithm>

namespace {

void addAlbumGain(const Disc& disc) {
    // The album is the whole disc: a rip of some of its tracks, or one where
    // a track was not written, says nothing of it.
    if (disc.ripped.size() != disc.audioTracks.size())
        return;
    std::vector<const TrackLoudness*> tracks;
    double peak = 0;
    for (const RippedTrack& track : disc.ripped) {
        if (!track.written || !track.loudness)
            return;
        tracks.push_back(&*track.loudness);
        peak = std::max(peak, track.loudness->peak);
    }
    if (tracks.empty())
        return;
    UserTexts album;
    if (const std::optional<std::string> gain = gainText(albumLufs(tracks)))
        album.push_back({"REPLAYGAIN_ALBUM_GAIN", *gain});
    album.push_back({"REPLAYGAIN_ALBUM_PEAK", peakText(peak)});
    std::vector<Outcome> added(disc.ripped.size(), Outcome::success());
    forEachInParallel(disc.ripped.size(), processorsAvailable(), [&](size_t i) {
        added[i] = addUserTexts(disc.ripped[i].outputPath, disc.ripped[i].identity, album);
    });
    for (size_t i = 0; i < added.size(); ++i)
        if (!added[i].ok)
            printWarning("the album's ReplayGain is not in " + disc.ripped[i].outputPath + ": " +
                         added[i].error);
}

} // namespace

void addAlbumGains(const Discs& discs) {
    for (const auto& disc : discs)
        addAlbumGain(*disc);
}
