/*
 * Lays all files end to end on one line of sample frames and turns each track's INDEX 01 into a
 * position on it. A first pass checks that these positions rise; a second cuts the line at them
 * and maps each audio track's span back to the files it touches.
 */
#include "rip_plan.h"

namespace {

std::string trackName(const CueTrack& track) {
    return "track " + std::to_string(track.number);
}

} // namespace

bool planRip(const CueSheet& sheet, const std::vector<uint64_t>& fileFrames, RipPlan& plan,
             std::string& error) {
    // Starts from an empty plan; on failure it may hold notes or tracks that are not to be used.
    plan = RipPlan{};
    if (fileFrames.size() != sheet.files.size()) {
        error = "internal error: one length per file is needed";
        return false;
    }
    // The files play one after another: positions on one time line.
    std::vector<uint64_t> fileStart(fileFrames.size() + 1, 0);
    // The extra last entry is the total length, so file f spans fileStart[f] up to, but not
    // including, fileStart[f + 1].
    for (size_t i = 0; i < fileFrames.size(); ++i)
        fileStart[i + 1] = fileStart[i] + fileFrames[i];
    const uint64_t end = fileStart.back();

    std::vector<uint64_t> trackStart;
    for (const CueTrack& track : sheet.tracks) {
        // Relies on every track having an INDEX 01 whose fileIndex is valid in sheet.files.
        const CueIndex& start = *track.index(1);
        const uint64_t inFile = uint64_t{start.cdFrame} * kSampleFramesPerCdFrame;
        // Data tracks are exempt, since a file that holds only data has length 0 here.
        if (track.isAudio() && inFile >= fileFrames[start.fileIndex]) {
            error = "line " + std::to_string(start.line) + ": " + trackName(track) +
                    " starts at or after the end of " + sheet.files[start.fileIndex].name;
            return false;
        }
        const uint64_t position = fileStart[start.fileIndex] + inFile;
        // Equal positions are refused too, as the earlier track would have no frames.
        if (!trackStart.empty() && position <= trackStart.back()) {
            error = "line " + std::to_string(start.line) + ": " + trackName(track) +
                    " does not start after the track before it";
            return false;
        }
        trackStart.push_back(position);
    }

    for (size_t t = 0; t < sheet.tracks.size(); ++t) {
        const CueTrack& track = sheet.tracks[t];
        if (!track.isAudio()) {
            plan.notes.push_back(trackName(track) + " is a data track (" + track.mode +
                                 ") and is not ripped");
            continue;
        }
        PlannedTrack planned;
        // Points into sheet.tracks, so the sheet must outlive the plan and keep its tracks in
        // place.
        planned.track = &track;
        const uint64_t from = trackStart[t];
        // The next track ends this one even if it is a data track.
        const uint64_t to = t + 1 < trackStart.size() ? trackStart[t + 1] : end;
        // Files of 1000 and 500 frames and a track from 800 to 1200 give two segments: 200 frames
        // from 800 in the first file, and 200 from 0 in the second. Files that do not overlap the
        // track give none.
        for (size_t f = 0; f < fileFrames.size(); ++f) {
            const uint64_t lo = from > fileStart[f] ? from : fileStart[f];
            const uint64_t hi = to < fileStart[f + 1] ? to : fileStart[f + 1];
            if (lo < hi)
                planned.segments.push_back(AudioSegment{f, lo - fileStart[f], hi - lo});
        }
        planned.frameCount = to - from;
        // Stays 0 when the sheet opens with a data track.
        if (t == 0)
            plan.hiddenPregapFrames = from;
        plan.tracks.push_back(planned);
    }
    if (plan.tracks.empty()) {
        error = "the sheet has no AUDIO tracks";
        return false;
    }
    return true;
}
