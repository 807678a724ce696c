#include "commands/album_gain.h"

#include "console/console_messages.h"
#include "console/processor_count.h"
#include "platform/parallel_work.h"
#include "tagging/id3v2_writer.h"
#include "tagging/loudness.h"

#include <algorithm>
#include <optional>

namespace {

// One file and the album values it is to take.
struct AlbumGainWrite {
    const RippedTrack* track;
    const UserTexts* album;
    Outcome written = Outcome::success();
};

// The disc's album gain and peak; none when the album is not known whole.
std::optional<UserTexts> albumGainOf(const Disc& disc) {
    // The album is the whole disc: a rip of some of its tracks, or one where
    // a track was not written, says nothing of it.
    if (disc.ripped.size() != disc.audioTracks.size() || disc.ripped.empty())
        return std::nullopt;
    std::vector<const TrackLoudness*> tracks;
    double peak = 0;
    for (const RippedTrack& track : disc.ripped) {
        if (!track.written || !track.loudness)
            return std::nullopt;
        tracks.push_back(&*track.loudness);
        peak = std::max(peak, track.loudness->peak);
    }
    UserTexts album;
    if (const std::optional<std::string> gain = gainText(albumLufs(tracks)))
        album.push_back({"REPLAYGAIN_ALBUM_GAIN", *gain});
    album.push_back({"REPLAYGAIN_ALBUM_PEAK", peakText(peak)});
    return album;
}

} // namespace

void addAlbumGains(const Discs& discs) {
    std::vector<std::optional<UserTexts>> albums;
    albums.reserve(discs.size()); // the writes below point into it
    std::vector<AlbumGainWrite> writes;
    for (const auto& disc : discs) {
        albums.push_back(albumGainOf(*disc));
        if (albums.back())
            for (const RippedTrack& track : disc->ripped)
                writes.push_back({&track, &*albums.back()});
    }
    // Every disc's files at once, each on its own: the run waits for them.
    forEachInParallel(writes.size(), processorsAvailable(), [&](size_t i) {
        writes[i].written =
            addUserTexts(writes[i].track->outputPath, writes[i].track->identity, *writes[i].album);
    });
    for (const AlbumGainWrite& write : writes)
        if (!write.written.ok)
            printWarning("the album's ReplayGain is not in " + write.track->outputPath + ": " +
                         write.written.error);
}
