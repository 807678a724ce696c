// One disc of a rip: the sheet or image named, as read, what its tracks are
// proved against, and what became of each track; and, once every track of
// the run is done, the disc proved as a whole (the AccurateRip database, the
// whole range of an image rip's log) and its log written (rip_log.h).
#pragma once

#include "commands/accuraterip_option.h"
#include "commands/rip_log.h"
#include "files/cue_input.h"
#include "files/extraction_log_input.h"
#include "files/file_identity.h"
#include "naming/file_paths.h"
#include "proof/track_checksums.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a disc's tracks are proved against as they are ripped.
struct RipProof {
    // The disc's first and last audio track, which AccurateRip counts short
    // (known before --track leaves one).
    int firstTrack = 0;
    int lastTrack = 0;
    LogInput log;        // no path: no extraction log beside the sheet
    std::string logNote; // why a log beside the sheet was not read
    // The log as it was when it was read (by the parent, once): one moved,
    // replaced or rewritten meanwhile is said so once the disc is done.
    FileIdentity logIdentity;
    FileStamp logStamp;
    bool refuseDifferences = true;
    // The database is asked: each track keeps what v1 at other offsets needs.
    bool offsetWindows = false;

    DiscEdges edgesOf(const CueTrack& track) const {
        return DiscEdges{track.number == firstTrack, track.number == lastTrack};
    }
};

struct Disc {
    std::string path;
    // Its folders below the folder searched ("Rock/Band/"), for %folder%;
    // "" for a disc named itself or lying in the folder searched.
    std::string folders;
    CueInput input;
    RipProof proof;
    // The disc's audio tracks in disc order (before --track leaves one), as
    // the AccurateRip ID counts them.
    std::vector<int> audioTracks;
    // The rip's log: the output folder and its name below it; empty in a
    // worker, which writes none.
    std::string logFolder;
    std::string logName;
    std::string logPath() const {
        return logName.empty() ? std::string() : joinPath(logFolder, logName);
    }
    std::vector<RippedTrack> ripped; // the tracks this run ripped, in disc order
    // What this run's log of the disc will record: the digests of its inputs
    // and settings, and each track's output below the output folder, in disc
    // order (up_to_date.h).
    RipLogRecord record;
    // The record of the log at its place before this run, when one of ours is there.
    std::optional<RipLogRecord> earlier;

    // An output already there may be replaced as the disc is ripped again
    // when it is the disc's own: one its earlier log names as put in place,
    // or as the disc's to write.
    bool isOwnOutput(const std::string& name) const {
        if (!earlier)
            return false;
        for (const RipLogRecord::Output& output : earlier->outputs)
            if (output.name == name && (output.known || output.claimed))
                return true;
        return false;
    }
    // Track 0, when the audio before the first track is ripped as one (the
    // plan's first track then points here).
    CueTrack hiddenTrack;
};
// Each disc where it was read: its plan points into its sheet.
using Discs = std::vector<std::unique_ptr<Disc>>;

// Each file put in place, read back for its size and CRC-32 for the disc's
// log: once every track is done, before the discs are proved.
void readBackOutputs(Discs& discs);

// A track as it is about to be ripped to `outputPath`: where it lies, not
// yet what became of it.
RippedTrack trackToRip(const Disc& disc, const PlannedTrack& planned,
                       const std::string& outputPath);

// The audio before the disc's first track, when there is any: put first in
// the plan as track 0 unless `refused` (--no-hidden-track) or it is digital
// silence. What to tell the user of it ("" when there is none).
std::string takeHiddenTrack(Disc& disc, bool refused);

// Once the track was read: what the extraction log says of it.
void addLogsWord(const Disc& disc, RippedTrack& track);

// A disc proved after its tracks, and the log it is to have.
struct DiscProof {
    bool made = false;      // not when the run was interrupted first
    bool proved = false;    // false after saying why
    bool logWanted = false; // a track of it was written
    RipLogDisc record;      // complete when every track was put in place and the disc proved
    Outcome logWritten = Outcome::success();
};

// After every track of the run: the disc asked of the database (when the
// user chose so) and the whole range held against an image rip's log, each
// said per track; the record of its log made. `proved` false, after saying
// why, when the database has other checksums for a track or the range
// differs, and when the run is interrupted first (Ctrl+C cancels the
// database's question), nothing made then.
DiscProof proveRippedDisc(Disc& disc, const AccurateRipChoice& choice);

// The disc's log written over the log of its begun rip, saying nothing:
// the logs of several discs are written at once, each waiting on its disk
// alone.
void writeProvedLog(const Disc& disc, const RipLogRun& run, DiscProof& proof);

// What was written said, and the record taken into the disc; false, after
// saying why, when the disc was not proved or its log not written.
bool takeProvedLog(Disc& disc, const DiscProof& proof);
