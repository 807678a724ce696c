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
    const RippedTrack* track = nullptr;
    const UserTexts* album = nullptr;
    UserTextsAddition addition;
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
    size_t files = 0;
    for (const auto& disc : discs) {
        albums.push_back(albumGainOf(*disc));
        files += albums.back() ? disc->ripped.size() : 0;
    }
    std::vector<AlbumGainWrite> writes(files); // each in place: it holds its file open
    size_t next = 0;
    for (size_t d = 0; d < discs.size(); ++d)
        if (albums[d])
            for (const RippedTrack& track : discs[d]->ripped) {
                writes[next].track = &track;
                writes[next++].album = &*albums[d];
            }
    // Every disc's files at once, each on its own, but for TagLib's part
    // (see UserTextsAddition): the run waits for them.
    forEachInParallel(writes.size(), processorsAvailable(), [&](size_t i) {
        writes[i].written =
            writes[i].addition.open(writes[i].track->outputPath, writes[i].track->identity);
    });
    for (AlbumGainWrite& write : writes)
        if (write.written.ok)
            write.written = write.addition.render(*write.album);
    forEachInParallel(writes.size(), processorsAvailable(), [&](size_t i) {
        if (writes[i].written.ok)
            writes[i].written = writes[i].addition.write();
    });
    for (const AlbumGainWrite& write : writes)
        if (!write.written.ok)
            printWarning("the album's ReplayGain is not in " + write.track->outputPath + ": " +
                         write.written.error);
}
