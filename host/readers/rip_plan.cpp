/*
 * Works out which bytes of which files hold each audio track of a cue sheet. layOut divides each
 * file into regions by track, and byteOffset turns a sector into a byte position by adding up the
 * regions before it, whose sectors may differ in size. Planner uses both to settle where each
 * audio track starts and ends, and makePlan cuts those spans into per-file segments against the
 * real file sizes. filesToRead needs only the spans, so it can be asked before any size is known.
 * sectorsInFile goes the other way, from a file's size to its length in sectors.
 */
#include "rip_plan.h"

#include "cd_audio.h"
#include "track_modes.h"

#include <cstddef>

namespace {

// Stands for the end of a file's last region. No sector is greater, so the loop in byteOffset
// returns at this region at the latest.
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
    // Counted from the start of the file, not of the disc.
    uint32_t sector = 0;
    size_t track = 0; // into sheet.tracks
    int line = 0;
};

// The regions of one file, in the sheet's order: each runs from a track's
// first INDEX in the file to the next track's.
struct FileLayout {
    // Kept as the sheet lists them and not sorted; Planner::regionsInOrder checks the order as far
    // as audio depends on it.
    std::vector<RegionStart> starts;
};

// Each file gets a layout, an empty one if no INDEX lies in it. A track with INDEX 00 in one file
// and INDEX 01 in the next gets a region in both.
std::vector<FileLayout> layOut(const CueSheet& sheet) {
    std::vector<FileLayout> layouts(sheet.files.size());
    for (size_t t = 0; t < sheet.tracks.size(); ++t) {
        const CueTrack& track = sheet.tracks[t];
        // A track's INDEX lines never go back to an earlier FILE.
        for (size_t i = 0; i < track.indexes.size(); ++i) {
            const CueIndex& index = track.indexes[i];
            // Only a track's first INDEX in a file opens a region. Comparing with the INDEX just
            // before is enough because the file numbers never go back.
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
    // With regions at sector 0 (2048 bytes a sector) and sector 100 (2352 bytes), sector 150 lies
    // at 100 * 2048 + 50 * 2352 = 322400.
    offset = 0;
    // A file in which no track has an INDEX is counted as audio throughout.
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
        // A region that puts no sector before the one asked for adds nothing, so its sector size
        // may be unknown without harm.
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
        // The sectors from here on belong to the track whose region has just begun. The last pass
        // returns above, so `i` is in range here.
        owner = layout.starts[i].track;
    }
    return true;
}

// The files and times an audio track's audio runs between.
struct AudioSpan {
    // Stays null for a data track, which is how markFilesToRead tells the spans to pass over. It
    // points into the sheet.
    const CueIndex* start = nullptr; // its INDEX 01
    size_t startRegion = 0;          // its region's place in the start file's layout
    size_t endFile = 0;
    bool endsInFile = false; // at endSector in endFile; else at the end of endFile
    // Means something only when endsInFile is set.
    uint32_t endSector = 0;
};

class Planner {
  public:
    // Keeps a reference to the sheet, which must outlive the planner and the spans it hands out.
    explicit Planner(const CueSheet& sheet) : sheet_(sheet), layouts_(layOut(sheet)) {}

    // The spans of the audio tracks (indexed like sheet.tracks; data tracks' left empty).
    bool spans(std::vector<AudioSpan>& spans, std::vector<std::string>& warnings,
               std::string& error) const;
    // `line` serves only to place the error message in the sheet.
    bool offsetIn(size_t file, uint32_t sector, uint64_t& offset, std::string& error,
                  int line) const;
    const FileLayout& layout(size_t file) const { return layouts_[file]; }

  private:
    bool regionsInOrder(std::string& error) const;
    bool span(size_t t, AudioSpan& span, std::vector<std::string>& warnings,
              std::string& error) const;

    const CueSheet& sheet_;
    std::vector<FileLayout> layouts_;
};

// Regions out of order in a file leave the places of the audio regions from
// there on uncertain; those after the last audio region harm no audio.
bool Planner::regionsInOrder(std::string& error) const {
    for (const FileLayout& layout : layouts_) {
        size_t audioRegions = 0; // up to and including the last audio region
        for (size_t i = 0; i < layout.starts.size(); ++i)
            if (sheet_.tracks[layout.starts[i].track].audio)
                audioRegions = i + 1;
        // The region after the last audio one is checked as well, since its start is where that
        // audio ends. For audio, data, data the second start is compared with the first, and the
        // third is left alone. Equal starts pass here; span() refuses them where they would leave
        // a track empty.
        for (size_t i = 1; i < layout.starts.size() && i <= audioRegions; ++i)
            if (layout.starts[i].sector < layout.starts[i - 1].sector) {
                error = atLine(layout.starts[i].line) +
                        trackName(sheet_.tracks[layout.starts[i].track]) +
                        " does not start after the track before it";
                return false;
            }
    }
    return true;
}

bool Planner::offsetIn(size_t file, uint32_t sector, uint64_t& offset, std::string& error,
                       int line) const {
    size_t unknown = 0;
    if (byteOffset(sheet_, layouts_[file], sector, offset, unknown))
        return true;
    const CueTrack& track = sheet_.tracks[unknown];
    error = atLine(line) + "the audio's place in " + sheet_.files[file].name +
            " is not known: " + trackName(track) + " before it is of the mode " + track.mode +
            ", whose sector size is not known";
    return false;
}

bool Planner::span(size_t t, AudioSpan& span, std::vector<std::string>& warnings,
                   std::string& error) const {
    // Relies on each AUDIO track having an INDEX 01, here and for the following track below.
    const CueTrack& track = sheet_.tracks[t];
    span.start = track.index(1);
    const size_t file = span.start->fileIndex;
    const FileLayout& layout = layouts_[file];
    // Ends without a bounds test because layOut gave this track a region in the file of its INDEX
    // 01. The span must come in fresh, with startRegion at 0.
    while (layout.starts[span.startRegion].track != t)
        ++span.startRegion;
    const size_t next = span.startRegion + 1;
    // regionsInOrder compares only where regions begin. A track with INDEX 00 at 100 and INDEX 01
    // at 250 passes there when the next region starts at 200, yet would end before its audio
    // starts.
    if (next < layout.starts.size() && layout.starts[next].sector <= span.start->sector) {
        error = atLine(layout.starts[next].line) +
                trackName(sheet_.tracks[layout.starts[next].track]) +
                " does not start after the track before it";
        return false;
    }
    // Only success matters here: a start behind sectors of unknown size is thus refused before any
    // file size is needed.
    uint64_t ignored = 0;
    if (!offsetIn(file, span.start->sector, ignored, error, span.start->line))
        return false;

    const size_t lastFile = track.indexes.back().fileIndex;
    // The last track also takes whole files listed after its own.
    if (t + 1 == sheet_.tracks.size()) {
        span.endFile = sheet_.files.size() - 1;
        return true;
    }
    const CueTrack& following = sheet_.tracks[t + 1];
    // The next track's pregap goes to this one: with its INDEX 00 at 1000 and INDEX 01 at 1150,
    // this track ends at 1150. If that INDEX 01 is in a later file, the files between are taken
    // whole.
    if (following.audio) {
        const CueIndex& end = *following.index(1);
        span.endFile = end.fileIndex;
        span.endsInFile = true;
        span.endSector = end.sector;
        return true;
    }
    // Before a data track: up to its region, never into a file that it begins.
    if (!following.indexes.empty()) {
        // The data track's first INDEX is the limit, not its INDEX 01, so its pregap is left out
        // of the audio.
        const CueIndex& dataStart = following.indexes.front();
        if (dataStart.fileIndex == lastFile) {
            span.endFile = lastFile;
            span.endsInFile = true;
            span.endSector = dataStart.sector;
        } else {
            // Cannot wrap: the data track begins in a file after lastFile, so its index is at
            // least 1.
            span.endFile = dataStart.fileIndex - 1;
        }
        return true;
    }
    // With no INDEX to go by, the data track's FILE is all there is. A later file gives a clear
    // boundary before it; in the same file the boundary is unknown, so the audio runs to the
    // file's end and the warning says so.
    span.endFile = following.fileIndex > lastFile ? following.fileIndex - 1 : lastFile;
    if (following.fileIndex == span.endFile)
        warnings.push_back(trackName(following) + " (" + following.mode +
                           ") has no INDEX line that can be read, so " + trackName(track) +
                           " is taken to run to the end of " + sheet_.files[span.endFile].name);
    return true;
}

bool Planner::spans(std::vector<AudioSpan>& spans, std::vector<std::string>& warnings,
                    std::string& error) const {
    spans.assign(sheet_.tracks.size(), AudioSpan{});
    // Has to pass before any span is worked out, since the offsets are added up in the sheet's
    // order.
    if (!regionsInOrder(error))
        return false;
    bool anyAudio = false;
    for (size_t t = 0; t < sheet_.tracks.size(); ++t) {
        if (!sheet_.tracks[t].audio)
            continue;
        anyAudio = true;
        if (!span(t, spans[t], warnings, error))
            return false;
    }
    if (!anyAudio) {
        error = "the sheet has no AUDIO tracks";
        return false;
    }
    return true;
}

std::string skippedTrackNote(const CueTrack& track) {
    std::string note = trackName(track);
    // A sector size of 0 marks an unknown mode, so it is tested before the mode is looked at.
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

bool markFilesToRead(const CueSheet& sheet, std::vector<bool>& read, std::string& error) {
    read.assign(sheet.files.size(), false);
    std::vector<AudioSpan> spans;
    // Dropped here; makePlan works the spans out again and keeps their warnings in the plan.
    std::vector<std::string> warnings;
    if (!Planner(sheet).spans(spans, warnings, error))
        return false;
    // Files that stay unmarked hold no audio to rip, such as those of data tracks alone or of a
    // pregap that no track takes.
    for (const AudioSpan& span : spans)
        if (span.start != nullptr)
            for (size_t f = span.start->fileIndex; f <= span.endFile; ++f)
                read[f] = true;
    return true;
}

bool makePlan(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes, RipPlan& plan,
              std::string& error) {
    // Starts from an empty plan; after a failure it may hold the tracks planned so far.
    plan = RipPlan{};
    if (fileBytes.size() != sheet.files.size()) {
        error = "internal error: one size per file is needed";
        return false;
    }
    const Planner planner(sheet);
    std::vector<AudioSpan> spans;
    if (!planner.spans(spans, plan.warnings, error))
        return false;

    // Several tracks can share a file, and its odd bytes are to be told once.
    std::vector<bool> partialFrameNoted(sheet.files.size(), false);
    for (size_t t = 0; t < sheet.tracks.size(); ++t) {
        const CueTrack& track = sheet.tracks[t];
        if (!track.audio) {
            plan.notes.push_back(skippedTrackNote(track));
            continue;
        }
        const AudioSpan& span = spans[t];
        const size_t startFile = span.start->fileIndex;
        uint64_t startByte = 0;
        if (!planner.offsetIn(startFile, span.start->sector, startByte, error, span.start->line))
            return false;
        // Compared in whole frames: a file of 4002 bytes holds 1000, so a start at byte 4000 is
        // refused although two bytes follow it.
        if (startByte / kBytesPerFrame >= fileBytes[startFile] / kBytesPerFrame) {
            error = atLine(span.start->line) + trackName(track) +
                    " starts at or after the end of " + sheet.files[startFile].name;
            return false;
        }

        PlannedTrack planned;
        // Points into the sheet, which must therefore outlive the plan.
        planned.track = &track;
        for (size_t f = startFile; f <= span.endFile; ++f) {
            // Only the first file is entered part way; any later one is read from its beginning.
            const uint64_t from = f == startFile ? startByte : 0;
            uint64_t to = fileBytes[f];
            if (f == span.endFile && span.endsInFile) {
                uint64_t end = 0;
                if (!planner.offsetIn(f, span.endSector, end, error, span.start->line))
                    return false;
                // The sheet may place the end beyond what the file really holds, so the file's
                // size wins.
                to = end < to ? end : to;
            }
            // Only a range that reaches the file's end can meet its leftover bytes; one that stops
            // at the next track says nothing about them.
            if (to == fileBytes[f] && to > from && (to - from) % kBytesPerFrame != 0 &&
                !partialFrameNoted[f]) {
                partialFrameNoted[f] = true;
                plan.warnings.push_back(
                    sheet.files[f].name + " ends with " +
                    std::to_string((to - from) % kBytesPerFrame) +
                    " bytes that make no whole sample frame; they are left out");
            }
            // A range without a whole frame makes no segment, as when the next track's INDEX 01 is
            // at sector 0 of its own file.
            if (to / kBytesPerFrame > from / kBytesPerFrame) {
                planned.segments.push_back(
                    AudioSegment{f, from, to / kBytesPerFrame - from / kBytesPerFrame});
                planned.frameCount += to / kBytesPerFrame - from / kBytesPerFrame;
            }
        }

        // Audio of the track's own region before its INDEX 01, when no audio
        // track before it takes that pregap.
        const bool first = t == 0;
        // After an audio track there is nothing to report, since that track's span already runs up
        // to this INDEX 01.
        if (first || !sheet.tracks[t - 1].audio) {
            uint64_t regionStart = 0;
            const FileLayout& layout = planner.layout(startFile);
            // For the first region of a file the pregap counts from byte 0, even if its first
            // INDEX comes later. A first track with just INDEX 01 at sector 150 has 150 * 588 =
            // 88200 hidden frames.
            if (span.startRegion > 0 &&
                !planner.offsetIn(startFile, layout.starts[span.startRegion].sector, regionStart,
                                  error, span.start->line))
                return false;
            const uint64_t frames = (startByte - regionStart) / kBytesPerFrame;
            if (first)
                plan.hiddenPregapFrames = frames;
            else if (frames > 0)
                plan.pregapsAfterData.push_back(PregapAfterData{track.number, frames});
            // Whole files of the pregap before the file of INDEX 01 are not read.
            for (size_t f = track.indexes.front().fileIndex; f < startFile; ++f)
                plan.notes.push_back(sheet.files[f].name + " holds only the pregap before " +
                                     trackName(track) + "'s INDEX 01 and is not ripped");
        }
        plan.tracks.push_back(planned);
    }
    return true;
}

} // namespace

Outcome filesToRead(const CueSheet& sheet, std::vector<bool>& read) {
    std::string error;
    if (!markFilesToRead(sheet, read, error))
        return Outcome::failure(error);
    return Outcome::success();
}

Outcome planRip(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes, RipPlan& plan) {
    std::string error;
    if (!makePlan(sheet, fileBytes, plan, error))
        return Outcome::failure(error);
    return Outcome::success();
}

Outcome sectorsInFile(const CueSheet& sheet, size_t fileIndex, uint64_t bytes, uint64_t& sectors) {
    const std::vector<FileLayout> layouts = layOut(sheet);
    const FileLayout& layout = layouts[fileIndex];
    // The file ends in the last region that starts at or before its end.
    uint32_t start = 0;
    // The start, its byte and the owner move on together, region by region, so the rest of the
    // file is measured in the sector size of the region it ends in.
    uint64_t startByte = 0;
    uint32_t sectorBytes = kAudioSectorBytes;
    size_t owner = layout.starts.empty() ? 0 : layout.starts.front().track;
    for (const RegionStart& region : layout.starts) {
        uint64_t regionByte = 0;
        size_t unknown = 0;
        if (!byteOffset(sheet, layout, region.sector, regionByte, unknown)) {
            // This track's sector size is 0, which leads to the failure below, with the track
            // named in it.
            owner = unknown;
            break;
        }
        if (regionByte > bytes)
            break;
        start = region.sector;
        startByte = regionByte;
        owner = region.track;
    }
    // A file without regions keeps the audio sector size, as in byteOffset.
    if (!layout.starts.empty())
        sectorBytes = sheet.tracks[owner].sectorBytes;
    if (sectorBytes == 0)
        return Outcome::failure("the length of " + sheet.files[fileIndex].name +
                                " on the disc is not known: " + trackName(sheet.tracks[owner]) +
                                " in it is of the mode " + sheet.tracks[owner].mode +
                                ", whose sector size is not known");
    // For regions at sector 0 (2048 bytes) and 100 (2352 bytes), a file of 322400 bytes ends in
    // the second, which begins at byte 204800: 100 + 117600 / 2352 = 150 sectors. A part sector at
    // the end is not counted, only warned of.
    sectors = start + (bytes - startByte) / sectorBytes;
    Outcome outcome = Outcome::success();
    if ((bytes - startByte) % sectorBytes != 0)
        outcome.warnings.push_back(sheet.files[fileIndex].name + " ends with " +
                                   std::to_string((bytes - startByte) % sectorBytes) +
                                   " bytes that make no whole sector");
    return outcome;
}
