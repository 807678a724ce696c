#include "proof/disc_toc_from_sheet.h"

#include "sheets/rip_plan.h"

#include <algorithm>
#include <string>

namespace {

std::string trackName(const CueTrack& track) {
    return "track " + std::to_string(track.number);
}

// Where each file starts on the disc, before the silence the files do not
// hold: fileStart[i] for i up to the first file whose length is not known
// (unknownFile; files.size() when all are known), and the end of the last.
class FileStarts {
  public:
    FileStarts(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes, Outcome& outcome);

    bool known(size_t file) const { return file <= unknownFile_; }
    uint64_t start(size_t file) const { return fileStart_[file]; }
    bool endKnown() const { return unknownFile_ == fileStart_.size() - 1; }
    uint64_t end() const { return fileStart_.back(); }

  private:
    std::vector<uint64_t> fileStart_;
    size_t unknownFile_ = 0;
};

FileStarts::FileStarts(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes,
                       Outcome& outcome)
    : fileStart_(sheet.files.size() + 1, 0), unknownFile_(sheet.files.size()) {
    for (size_t f = 0; f < sheet.files.size(); ++f) {
        uint64_t sectors = 0;
        if (fileBytes[f] == kUnknownFileSize) {
            unknownFile_ = f;
            return;
        }
        const Outcome counted = sectorsInFile(sheet, f, fileBytes[f], sectors);
        outcome.addNotices(counted);
        if (!counted.ok) {
            // The disc IDs are then not guessed, which discIds() says.
            outcome.notes.push_back(counted.error);
            unknownFile_ = f;
            return;
        }
        fileStart_[f + 1] = fileStart_[f] + sectors;
    }
}

// Where a track lies in the files: its INDEX 01, or a data track's first INDEX.
const CueIndex* startIndex(const CueTrack& track) {
    if (const CueIndex* index = track.index(1))
        return index;
    return track.indexes.empty() ? nullptr : &track.indexes.front();
}

// The first track of an enhanced CD's data session, or tracks.size(): the
// first of a second session where the sheet names sessions (REM SESSION),
// else the first data track after the last audio track of a disc that
// starts with audio.
size_t firstDataSessionTrack(const CueSheet& sheet) {
    const auto named = [](const CueTrack& track) { return track.session > 0; };
    if (std::any_of(sheet.tracks.begin(), sheet.tracks.end(), named)) {
        const auto second = std::find_if(sheet.tracks.begin(), sheet.tracks.end(),
                                         [](const CueTrack& track) { return track.session > 1; });
        return static_cast<size_t>(second - sheet.tracks.begin());
    }
    size_t lastAudio = sheet.tracks.size();
    for (size_t t = 0; t < sheet.tracks.size(); ++t)
        if (sheet.tracks[t].audio)
            lastAudio = t;
    if (sheet.tracks.empty() || !sheet.tracks.front().audio)
        return sheet.tracks.size();
    return lastAudio + 1;
}

// Fails, saying why, for a track whose place on the disc is not known.
Outcome placeable(const CueTrack& track) {
    if (!track.gapFault.empty())
        return Outcome::failure(track.gapFault);
    if (!track.ignoredFault.empty())
        return Outcome::failure(trackName(track) + " has a broken INDEX line (" +
                                track.ignoredFault + ")");
    if (startIndex(track) == nullptr)
        return Outcome::failure(trackName(track) + " has no INDEX line");
    return Outcome::success();
}

constexpr uint64_t kMostSectors = UINT32_MAX;

} // namespace

Outcome discTocFromSheet(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes,
                         DiscToc& toc) {
    toc = DiscToc{};
    if (fileBytes.size() != sheet.files.size())
        return Outcome::failure("internal error: one size per file is needed");
    Outcome outcome = Outcome::success();
    const FileStarts files(sheet, fileBytes, outcome);
    const size_t dataSession = firstDataSessionTrack(sheet);

    uint64_t moved = 0; // sectors on the disc before here that the files do not hold
    for (size_t t = 0; t < sheet.tracks.size(); ++t) {
        const CueTrack& track = sheet.tracks[t];
        const Outcome placed = placeable(track);
        if (!placed.ok)
            return placed.within("where the tracks lie on the disc is not known: ");
        const CueIndex& at = *startIndex(track);
        TocTrack entry{track.number, 0, track.audio, t >= dataSession ? 2 : 1};
        if (!files.known(at.fileIndex)) {
            if (t == 0)
                return Outcome::failure("where the first track lies on the disc is not known");
            if (toc.unknownLengthTrack == 0)
                toc.unknownLengthTrack = sheet.tracks[t - 1].number;
            toc.tracks.push_back(entry);
            continue;
        }
        moved += track.pregap;
        uint64_t offset = files.start(at.fileIndex) + at.sector + moved;
        if (t == dataSession) {
            // The audio ends where the data track's region begins.
            const CueIndex& regionStart = track.indexes.front();
            const uint64_t audioEnd =
                files.start(regionStart.fileIndex) + regionStart.sector + moved - track.pregap;
            if (audioEnd + kSessionGapSectors > offset) {
                moved += audioEnd + kSessionGapSectors - offset;
                offset = audioEnd + kSessionGapSectors;
            }
        }
        if (offset > kMostSectors)
            return Outcome::failure(trackName(track) + " starts beyond any disc's length");
        entry.offset = static_cast<uint32_t>(offset);
        toc.tracks.push_back(entry);
        moved += track.postgap;
    }

    if (!files.endKnown()) {
        if (toc.unknownLengthTrack == 0)
            toc.unknownLengthTrack = sheet.tracks.back().number;
    } else if (files.end() + moved > kMostSectors) {
        return Outcome::failure("the disc's end lies beyond any disc's length");
    } else {
        toc.leadOut = static_cast<uint32_t>(files.end() + moved);
    }
    if (!tocHoldsTogether(toc))
        return Outcome::failure("the tracks do not follow one another on the disc");
    return outcome;
}
