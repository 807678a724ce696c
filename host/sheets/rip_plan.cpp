#include "sheets/rip_plan.h"

#include "sheets/track_modes.h"
#include "cd_audio.h"

#include <cstddef>

namespace {

constexpr uint32_t kEndOfTime = 0xFFFFFFFFu;

std::string trackName(const CueTrack& track) {
    return "track " + std::to_string(track.number);
}

// A sheet kept in an image file's metadata has no lines.
std::string atLine(int line) {
    return line > 0 ? "line " + std::to_string(line) + ": " : "";
}

// Where a track's region in one file begins: its first INDEX there.
struct RegionStart {
    uint32_t sector = 0;
    size_t track = 0; // into sheet.tracks
    int line = 0;
};

// The regions of one file, in the sheet's order: each runs from a track's
// first INDEX in the file to the next track's.
struct FileLayout {
    std::vector<RegionStart> starts;
};

std::vector<FileLayout> layOut(const CueSheet& sheet) {
    std::vector<FileLayout> layouts(sheet.files.size());
    for (size_t t = 0; t < sheet.tracks.size(); ++t) {
        const CueTrack& track = sheet.tracks[t];
        // A track's INDEX lines never go back to an earlier FILE.
        for (size_t i = 0; i < track.indexes.size(); ++i) {
            const CueIndex& index = track.indexes[i];
            if (i > 0 && index.fileIndex == track.indexes[i - 1].fileIndex)
                continue;
            layouts[index.fileIndex].starts.push_back(RegionStart{index.sector, t, index.line});
        }
    }
    return layouts;
}

// The byte offset of `sector` in a file: the sectors before it at the sizes
// of the regions they lie in. False when one of those regions is of a mode
// whose sector size is not known; `unknownTrack` then names its track.
bool byteOffset(const CueSheet& sheet, const FileLayout& layout, uint32_t sector, uint64_t& offset,
                size_t& unknownTrack) {
    offset = 0;
    if (layout.starts.empty()) {
        offset = uint64_t{sector} * kAudioSectorBytes;
        return true;
    }
    // Sectors before the first INDEX take the size of that INDEX's track.
    size_t owner = layout.starts.front().track;
    uint32_t at = 0;
    for (size_t i = 0; i <= layout.starts.size(); ++i) {
        const uint32_t regionEnd = i < layout.starts.size() ? layout.starts[i].sector : kEndOfTime;
        const uint32_t until = regionEnd < sector ? regionEnd : sector;
        if (until > at) {
            const uint32_t sectorBytes = sheet.tracks[owner].sectorBytes;
            if (sectorBytes == 0) {
                unknownTrack = owner;
                return false;
            }
            offset += uint64_t{until - at} * sectorBytes;
            at = until;
        }
        if (regionEnd >= sector)
            return true;
        owner = layout.starts[i].track;
    }
    return true;
}

// The files and times an audio track's audio runs between.
struct AudioSpan {
    const CueIndex* start = nullptr; // its INDEX 01
    size_t startRegion = 0;          // its region's place in the start file's layout
    size_t endFile = 0;
    bool endsInFile = false; // at endSector in endFile; else at the end of endFile
    uint32_t endSector = 0;
};

class Planner {
  public:
    explicit Planner(const CueSheet& sheet) : sheet_(sheet), layouts_(layOut(sheet)) {}

    // The spans of the audio tracks (indexed like sheet.tracks; data tracks'
    // left empty). Warns where a data track leaves the end of one in doubt.
    Outcome spans(std::vector<AudioSpan>& spans) const;
    Outcome offsetIn(size_t file, uint32_t sector, uint64_t& offset, int line) const;
    const FileLayout& layout(size_t file) const { return layouts_[file]; }

  private:
    Outcome regionsInOrder() const;
    Outcome span(size_t t, AudioSpan& span) const;
    Outcome spanEnd(size_t t, AudioSpan& span) const;
    std::string startsTooEarly(const RegionStart& start) const;

    const CueSheet& sheet_;
    std::vector<FileLayout> layouts_;
};

std::string Planner::startsTooEarly(const RegionStart& start) const {
    return atLine(start.line) + trackName(sheet_.tracks[start.track]) +
           " does not start after the track before it";
}

// Regions out of order in a file leave the places of the audio regions from
// there on uncertain; those after the last audio region harm no audio.
Outcome Planner::regionsInOrder() const {
    for (const FileLayout& layout : layouts_) {
        size_t audioRegions = 0; // up to and including the last audio region
        for (size_t i = 0; i < layout.starts.size(); ++i)
            if (sheet_.tracks[layout.starts[i].track].audio)
                audioRegions = i + 1;
        for (size_t i = 1; i < layout.starts.size() && i <= audioRegions; ++i)
            if (layout.starts[i].sector < layout.starts[i - 1].sector)
                return Outcome::failure(startsTooEarly(layout.starts[i]));
    }
    return Outcome::success();
}

Outcome Planner::offsetIn(size_t file, uint32_t sector, uint64_t& offset, int line) const {
    size_t unknown = 0;
    if (byteOffset(sheet_, layouts_[file], sector, offset, unknown))
        return Outcome::success();
    const CueTrack& track = sheet_.tracks[unknown];
    return Outcome::failure(atLine(line) + "the audio's place in " + sheet_.files[file].name +
                            " is not known: " + trackName(track) + " before it is of the mode " +
                            track.mode + ", whose sector size is not known");
}

// Where audio track t starts: its INDEX 01, whose place in its file must be known.
Outcome Planner::span(size_t t, AudioSpan& span) const {
    span.start = sheet_.tracks[t].index(1);
    const size_t file = span.start->fileIndex;
    const FileLayout& layout = layouts_[file];
    while (layout.starts[span.startRegion].track != t)
        ++span.startRegion;
    const size_t next = span.startRegion + 1;
    if (next < layout.starts.size() && layout.starts[next].sector <= span.start->sector)
        return Outcome::failure(startsTooEarly(layout.starts[next]));
    uint64_t ignored = 0;
    const Outcome placed = offsetIn(file, span.start->sector, ignored, span.start->line);
    return placed.ok ? spanEnd(t, span) : placed;
}

// Where audio track t ends: at the next audio track's INDEX 01, before the
// next data track's region, or at the end of the last file.
Outcome Planner::spanEnd(size_t t, AudioSpan& span) const {
    if (t + 1 == sheet_.tracks.size()) {
        span.endFile = sheet_.files.size() - 1;
        return Outcome::success();
    }
    const CueTrack& track = sheet_.tracks[t];
    const CueTrack& following = sheet_.tracks[t + 1];
    if (following.audio) {
        const CueIndex& end = *following.index(1);
        span.endFile = end.fileIndex;
        span.endsInFile = true;
        span.endSector = end.sector;
        return Outcome::success();
    }
    // Before a data track: up to its region, never into a file that it begins.
    const size_t lastFile = track.indexes.back().fileIndex;
    if (!following.indexes.empty()) {
        const CueIndex& dataStart = following.indexes.front();
        if (dataStart.fileIndex == lastFile) {
            span.endFile = lastFile;
            span.endsInFile = true;
            span.endSector = dataStart.sector;
        } else {
            span.endFile = dataStart.fileIndex - 1;
        }
        return Outcome::success();
    }
    span.endFile = following.fileIndex > lastFile ? following.fileIndex - 1 : lastFile;
    Outcome ended = Outcome::success();
    if (following.fileIndex == span.endFile)
        ended.warnings.push_back(trackName(following) + " (" + following.mode +
                                 ") has no INDEX line that can be read, so " + trackName(track) +
                                 " is taken to run to the end of " +
                                 sheet_.files[span.endFile].name);
    return ended;
}

Outcome Planner::spans(std::vector<AudioSpan>& spans) const {
    spans.assign(sheet_.tracks.size(), AudioSpan{});
    Outcome found = regionsInOrder();
    if (!found.ok)
        return found;
    bool anyAudio = false;
    for (size_t t = 0; t < sheet_.tracks.size(); ++t) {
        if (!sheet_.tracks[t].audio)
            continue;
        anyAudio = true;
        const Outcome spanned = span(t, spans[t]);
        if (!spanned.ok)
            return spanned;
        found.addNotices(spanned);
    }
    if (!anyAudio)
        return Outcome::failure("the sheet has no AUDIO tracks");
    return found;
}

std::string skippedTrackNote(const CueTrack& track) {
    std::string note = trackName(track);
    if (track.sectorBytes == 0)
        note += " is of the mode " + track.mode + ", which is not known, and is not ripped";
    else if (track.mode == "CDG")
        note += " is a CD+G track (audio with graphics in its subcode), which is not ripped";
    else
        note += " is a data track (" + track.mode + ") and is not ripped";
    if (!track.ignoredFault.empty())
        note += "; a broken INDEX line of it is left out (" + track.ignoredFault + ")";
    return note;
}

// The plan made over the spans, one audio track after another.
class PlanMaker {
  public:
    PlanMaker(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes, RipPlan& plan)
        : sheet_(sheet), fileBytes_(fileBytes), plan_(plan), planner_(sheet),
          partialFrameNoted_(sheet.files.size(), false) {}

    Outcome make();

  private:
    Outcome addTrack(size_t t, const AudioSpan& span);
    Outcome findStartByte(const CueTrack& track, const AudioSpan& span, uint64_t& startByte) const;
    Outcome addSegments(const AudioSpan& span, uint64_t startByte, PlannedTrack& planned);
    Outcome addOwnPregap(size_t t, const AudioSpan& span, uint64_t startByte);

    const CueSheet& sheet_;
    const std::vector<uint64_t>& fileBytes_;
    RipPlan& plan_;
    const Planner planner_;
    std::vector<bool> partialFrameNoted_; // per file: warned of its last bytes
};

Outcome PlanMaker::make() {
    plan_ = RipPlan{};
    if (fileBytes_.size() != sheet_.files.size())
        return Outcome::failure("internal error: one size per file is needed");
    std::vector<AudioSpan> spans;
    Outcome made = planner_.spans(spans);
    if (!made.ok)
        return made;
    for (size_t t = 0; t < sheet_.tracks.size(); ++t) {
        if (!sheet_.tracks[t].audio) {
            made.notes.push_back(skippedTrackNote(sheet_.tracks[t]));
            continue;
        }
        const Outcome added = addTrack(t, spans[t]);
        if (!added.ok)
            return added;
        made.addNotices(added);
    }
    return made;
}

Outcome PlanMaker::addTrack(size_t t, const AudioSpan& span) {
    const CueTrack& track = sheet_.tracks[t];
    uint64_t startByte = 0;
    const Outcome found = findStartByte(track, span, startByte);
    if (!found.ok)
        return found;
    PlannedTrack planned;
    planned.track = &track;
    Outcome added = addSegments(span, startByte, planned);
    if (!added.ok)
        return added;
    if (t == 0 || !sheet_.tracks[t - 1].audio) {
        const Outcome pregap = addOwnPregap(t, span, startByte);
        if (!pregap.ok)
            return pregap;
        added.addNotices(pregap);
    }
    plan_.tracks.push_back(planned);
    return added;
}

// The byte of the track's INDEX 01 in its file, which must hold a frame from there.
Outcome PlanMaker::findStartByte(const CueTrack& track, const AudioSpan& span,
                                 uint64_t& startByte) const {
    const size_t file = span.start->fileIndex;
    const Outcome placed = planner_.offsetIn(file, span.start->sector, startByte, span.start->line);
    if (!placed.ok)
        return placed;
    if (startByte / kBytesPerFrame >= fileBytes_[file] / kBytesPerFrame)
        return Outcome::failure(atLine(span.start->line) + trackName(track) +
                                " starts at or after the end of " + sheet_.files[file].name);
    return Outcome::success();
}

// The track's whole frames in each file of its span; warns once of a file
// whose last bytes make no whole frame.
Outcome PlanMaker::addSegments(const AudioSpan& span, uint64_t startByte, PlannedTrack& planned) {
    Outcome added = Outcome::success();
    const size_t startFile = span.start->fileIndex;
    for (size_t f = startFile; f <= span.endFile; ++f) {
        const uint64_t from = f == startFile ? startByte : 0;
        uint64_t to = fileBytes_[f];
        if (f == span.endFile && span.endsInFile) {
            uint64_t end = 0;
            const Outcome placed = planner_.offsetIn(f, span.endSector, end, span.start->line);
            if (!placed.ok)
                return placed;
            to = end < to ? end : to;
        }
        if (to == fileBytes_[f] && to > from && (to - from) % kBytesPerFrame != 0 &&
            !partialFrameNoted_[f]) {
            partialFrameNoted_[f] = true;
            added.warnings.push_back(sheet_.files[f].name + " ends with " +
                                     std::to_string((to - from) % kBytesPerFrame) +
                                     " bytes that make no whole sample frame; they are left out");
        }
        const uint64_t firstFrame = from / kBytesPerFrame, endFrame = to / kBytesPerFrame;
        if (endFrame > firstFrame) {
            planned.segments.push_back(AudioSegment{f, from, endFrame - firstFrame});
            planned.frameCount += endFrame - firstFrame;
        }
    }
    return added;
}

// The audio of the track's own region before its INDEX 01, which no audio
// track before it takes: a hidden track before the first track (its files
// read), else a pregap after a data track (files that hold only it not read).
Outcome PlanMaker::addOwnPregap(size_t t, const AudioSpan& span, uint64_t startByte) {
    const CueTrack& track = sheet_.tracks[t];
    const size_t startFile = span.start->fileIndex;
    uint64_t regionStart = 0;
    if (span.startRegion > 0) {
        const Outcome placed =
            planner_.offsetIn(startFile, planner_.layout(startFile).starts[span.startRegion].sector,
                              regionStart, span.start->line);
        if (!placed.ok)
            return placed;
    }
    const uint64_t frames = (startByte - regionStart) / kBytesPerFrame;
    if (t == 0) {
        // A hidden track: the files that hold only its audio, then its part of the start file.
        for (size_t f = track.indexes.front().fileIndex; f < startFile; ++f)
            if (fileBytes_[f] >= kBytesPerFrame)
                plan_.hiddenTrack.push_back(AudioSegment{f, 0, fileBytes_[f] / kBytesPerFrame});
        if (frames > 0)
            plan_.hiddenTrack.push_back(AudioSegment{startFile, regionStart, frames});
        for (const AudioSegment& segment : plan_.hiddenTrack)
            plan_.hiddenPregapFrames += segment.frameCount;
        return Outcome::success();
    }
    if (frames > 0)
        plan_.pregapsAfterData.push_back(PregapAfterData{track.number, frames});
    Outcome noted = Outcome::success();
    for (size_t f = track.indexes.front().fileIndex; f < startFile; ++f)
        noted.notes.push_back(sheet_.files[f].name + " holds only the pregap before " +
                              trackName(track) + "'s INDEX 01 and is not ripped");
    return noted;
}

} // namespace

Outcome filesToRead(const CueSheet& sheet, std::vector<bool>& read) {
    read.assign(sheet.files.size(), false);
    std::vector<AudioSpan> spans;
    const Outcome spanned = Planner(sheet).spans(spans);
    if (!spanned.ok)
        return spanned;
    for (const AudioSpan& span : spans)
        if (span.start != nullptr)
            for (size_t f = span.start->fileIndex; f <= span.endFile; ++f)
                read[f] = true;
    return Outcome::success(); // the warnings are planRip's to give
}

std::vector<bool> hiddenTrackFiles(const CueSheet& sheet) {
    std::vector<bool> before(sheet.files.size(), false);
    if (sheet.tracks.empty() || !sheet.tracks.front().audio)
        return before;
    const std::vector<CueIndex>& indexes = sheet.tracks.front().indexes;
    for (const CueIndex& index : indexes)
        if (index.number == 1)
            for (size_t f = indexes.front().fileIndex; f < index.fileIndex; ++f)
                before[f] = true;
    return before;
}

Outcome planRip(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes, RipPlan& plan) {
    return PlanMaker(sheet, fileBytes, plan).make();
}

Outcome sectorsInFile(const CueSheet& sheet, size_t fileIndex, uint64_t bytes, uint64_t& sectors) {
    const std::vector<FileLayout> layouts = layOut(sheet);
    const FileLayout& layout = layouts[fileIndex];
    // The file ends in the last region that starts at or before its end.
    uint32_t start = 0;
    uint64_t startByte = 0;
    uint32_t sectorBytes = kAudioSectorBytes;
    size_t owner = layout.starts.empty() ? 0 : layout.starts.front().track;
    for (const RegionStart& region : layout.starts) {
        uint64_t regionByte = 0;
        size_t unknown = 0;
        if (!byteOffset(sheet, layout, region.sector, regionByte, unknown)) {
            owner = unknown;
            break;
        }
        if (regionByte > bytes)
            break;
        start = region.sector;
        startByte = regionByte;
        owner = region.track;
    }
    if (!layout.starts.empty())
        sectorBytes = sheet.tracks[owner].sectorBytes;
    if (sectorBytes == 0)
        return Outcome::failure("the length of " + sheet.files[fileIndex].name +
                                " on the disc is not known: " + trackName(sheet.tracks[owner]) +
                                " in it is of the mode " + sheet.tracks[owner].mode +
                                ", whose sector size is not known");
    sectors = start + (bytes - startByte) / sectorBytes;
    Outcome outcome = Outcome::success();
    if ((bytes - startByte) % sectorBytes != 0)
        outcome.warnings.push_back(sheet.files[fileIndex].name + " ends with " +
                                   std::to_string((bytes - startByte) % sectorBytes) +
                                   " bytes that make no whole sector");
    return outcome;
}
