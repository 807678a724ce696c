/*
 * Judges what the cue reader and the rip planner hand back and describes the first broken rule in
 * words, or returns an empty string when none is broken. Both checks accept a refusal as long as
 * it carries a message, and then look at nothing else. Otherwise they walk the tracks in order,
 * and each test relies on those before it, so an index is compared with a list's size before it is
 * used on that list.
 */
#include "reliability/sheet_checks.h"

#include "cd_audio.h"
#include "sheets/track_modes.h"

std::string checkCue(const Outcome& result, const CueSheet& sheet, bool decodedImage) {
    if (!result.ok)
        return result.error.empty() ? "a refusal without a message" : "";
    if (sheet.tracks.empty())
        return "ok without tracks";
    for (size_t t = 0; t < sheet.tracks.size(); ++t) {
        const CueTrack& track = sheet.tracks[t];
        // Numbers must rise strictly but may leave gaps: 1, 2, 5 passes, while 1, 2, 2 fails at
        // the third track.
        if (t > 0 && track.number <= sheet.tracks[t - 1].number)
            return "track " + std::to_string(track.number) + " after track " +
                   std::to_string(sheet.tracks[t - 1].number);
        if (track.audio && track.index(1) == nullptr)
            return "audio track " + std::to_string(track.number) + " without INDEX 01";
        // A mode that is not in the table is allowed, but its track must then have a sector size
        // of 0 and not be audio.
        const TrackMode* mode = findTrackMode(track.mode);
        const uint32_t sectorBytes = !mode          ? 0
                                     : decodedImage ? kAudioSectorBytes
                                                    : mode->sectorBytes;
        if (track.sectorBytes != sectorBytes || track.audio != (mode && mode->audio))
            return "track " + std::to_string(track.number) + " of mode " + track.mode +
                   " with the wrong sector size or kind";
        if (track.fileIndex >= sheet.files.size())
            return "a TRACK in FILE " + std::to_string(track.fileIndex) + " of " +
                   std::to_string(sheet.files.size());
        for (size_t i = 0; i < track.indexes.size(); ++i) {
            const CueIndex& index = track.indexes[i];
            if (index.fileIndex >= sheet.files.size())
                return "an index in FILE " + std::to_string(index.fileIndex) + " of " +
                       std::to_string(sheet.files.size());
            // The comparison starts afresh in each track, so every track may begin again at INDEX
            // 00 or 01.
            if (i > 0 && index.number <= track.indexes[i - 1].number)
                return "index numbers out of order in track " + std::to_string(track.number);
        }
    }
    return "";
}

// fileBytes needs an entry for every entry of read, since a segment's file index is compared with
// the size of read alone.
std::string checkPlan(const CueSheet& sheet, const std::vector<bool>& read,
                      const std::vector<uint64_t>& fileBytes, bool planned, const RipPlan& plan,
                      const std::string& error) {
    if (!planned)
        return error.empty() ? "a refused plan without a message" : "";
    size_t audioTracks = 0;
    for (const CueTrack& track : sheet.tracks)
        audioTracks += track.audio;
    if (plan.tracks.size() != audioTracks)
        return std::to_string(plan.tracks.size()) + " tracks planned of " +
               std::to_string(audioTracks) + " audio tracks";
    for (const PlannedTrack& track : plan.tracks) {
        // The null test has to come first, because the messages below read the number through this
        // pointer.
        if (track.track == nullptr || !track.track->audio)
            return "a planned track that is not audio";
        uint64_t total = 0;
        for (const AudioSegment& segment : track.segments) {
            if (segment.fileIndex >= read.size() || !read[segment.fileIndex])
                return "track " + std::to_string(track.track->number) +
                       " reads a file that is not to be read";
            // A segment may end exactly at the end of its file. With frames of 4 bytes, 10 frames
            // from byte 8 need a file of at least 48 bytes. A segment without frames is refused
            // even where it would fit.
            if (segment.firstByte % kBytesPerFrame != 0 || segment.frameCount == 0 ||
                segment.firstByte + segment.frameCount * kBytesPerFrame >
                    fileBytes[segment.fileIndex])
                return "track " + std::to_string(track.track->number) + " has a segment of " +
                       std::to_string(segment.frameCount) + " frames from byte " +
                       std::to_string(segment.firstByte) + " in a file of " +
                       std::to_string(fileBytes[segment.fileIndex]) + " bytes";
            total += segment.frameCount;
        }
        if (total != track.frameCount)
            return "segments that do not add up to the track's frames";
    }
    return "";
}
