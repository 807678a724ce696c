/*
 * Takes a disc from its read sheet to its proved log. Before ripping, takeHiddenTrack may put a
 * track 0 at the front of the plan, and trackToRip and addLogsWord fill in the entries of
 * disc.ripped. After ripping, readBackOutputs must run first, because the proof counts a file as
 * known by what was read back from it. proveRippedDisc then gathers database, range and record
 * into a DiscProof, writeProvedLog stores the log without printing, and takeProvedLog reports the
 * result and moves the record into the disc. An interrupted proof has `made` false, which turns
 * the last two steps into no-ops.
 */
#include "commands/rip_disc.h"

#include "commands/accuraterip_lookup.h"
#include "commands/log_report.h"
#include "commands/up_to_date.h"
#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/processor_count.h"
#include "files/disc_ids_of_input.h"
#include "files/hidden_track.h"
#include "files/output_folder.h"
#include "platform/parallel_work.h"
#include "proof/accuraterip_file.h"
#include "proof/disc_ids_text.h"
#include "core/duration_text.h"
#include "proof/log_comparison.h"
#include "cd_audio.h"

#include <algorithm>

namespace {

const char* formName(LogForm form) {
    switch (form) {
    case LogForm::TrackMode:
        return "track mode";
    case LogForm::ImageMode:
        return "image mode";
    case LogForm::Signatures:
        return "signatures";
    case LogForm::Whipper:
        return "whipper";
    }
    return "";
}

std::string extractionLogText(const RipProof& proof) {
    // A path outranks the note: logNote is shown when there is no path, and with neither the text
    // says that no log lies beside the sheet.
    if (!proof.log.path.empty())
        return proof.log.path + " (" + formName(proof.log.log.form) +
               (proof.log.whichRip.empty() ? "" : ", " + proof.log.whichRip) + ")";
    return proof.logNote.empty() ? "none beside the sheet" : "not read: " + proof.logNote;
}

// What became of the extraction log while the disc was ripped, "" when it
// is as it was read. The verdicts stand on the log as it was read.
std::string logChange(const RipProof& proof) {
    // Without a path, or with a note, there is no reading to compare the file with.
    if (proof.log.path.empty() || !proof.logNote.empty()) // none, or none read
        return std::string();
    FileIdentity identity;
    FileStamp stamp;
    if (!identifyFile(proof.log.path, identity, stamp))
        return "the extraction log " + proof.log.path + " was moved or removed";
    // Identity is compared before the stamp, so that another file under the same name is called
    // replaced and the same file with new contents rewritten.
    if (!(identity == proof.logIdentity))
        return "the extraction log " + proof.log.path + " was replaced by another file";
    if (!(stamp == proof.logStamp))
        return "the extraction log " + proof.log.path + " was rewritten";
    return std::string();
}

// The sheet or image named, and each file it names, once.
std::vector<std::string> inputFiles(const Disc& disc) {
    // The disc's own path goes in first, so an image that is also its own audio file is listed
    // once. The search keeps the order in which the files are named.
    std::vector<std::string> paths = {disc.path};
    for (const PcmSource& file : disc.input.files)
        if (std::find(paths.begin(), paths.end(), file.path) == paths.end())
            paths.push_back(file.path);
    std::vector<std::string> lines;
    for (const std::string& path : paths)
        lines.push_back(fileWithSize(path));
    return lines;
}

// Where a track lies among the disc's audio tracks (the AccurateRip ID's count).
size_t audioIndexOf(const Disc& disc, int number) {
    // A number that is not among the audio tracks gives audioTracks.size(), which callers test
    // for. With audio tracks 1, 2, 3, track 3 gives index 2, while track 0 gives 3 and is passed
    // over.
    return static_cast<size_t>(std::find(disc.audioTracks.begin(), disc.audioTracks.end(), number) -
                               disc.audioTracks.begin());
}

// Each track's word from the database, printed and kept for the log; false
// when it has other checksums for one.
bool askDatabase(Disc& disc, const AccurateRipChoice& choice, const DiscIds& ids,
                 RipLogDisc& record) {
    // Not asking is no objection to the disc, so it still counts as good.
    if (!choice.ask) {
        record.database = {"not asked (--accuraterip asks it)"};
        return true;
    }
    // One slot for each audio track, in the order the AccurateRip ID counts them. Slots of tracks
    // this run did not rip stay as constructed, and track 0 has none.
    DiscChecksums sums(disc.audioTracks.size());
    for (const RippedTrack& track : disc.ripped)
        if (audioIndexOf(disc, track.number) < sums.size())
            sums[audioIndexOf(disc, track.number)] = track.sums;
    // A track is read again at another offset only with its neighbours in
    // the plan, which then holds the disc's audio tracks alone (no track 0).
    CueInput audio = disc.input;
    // The erasing below works on a copy, so the disc's own plan keeps its track 0.
    std::vector<PlannedTrack>& planned = audio.plan.tracks;
    planned.erase(std::remove_if(planned.begin(), planned.end(),
                                 [&](const PlannedTrack& track) {
                                     return audioIndexOf(disc, track.track->number) >=
                                            disc.audioTracks.size();
                                 }),
                  planned.end());
    // With --track the plan is shorter than the disc, say 1 track of 12. Neighbours are then
    // missing, and an empty ShiftedV2 is handed over instead of a reader.
    const bool wholeDisc = planned.size() == disc.audioTracks.size();
    const AccurateRipLookup lookup =
        askAccurateRip(choice, ids, sums, wholeDisc ? rereadShiftedV2(audio) : ShiftedV2());
    // Returns before anything is printed or recorded; proveRippedDisc then sees the interruption
    // and drops the proof.
    if (lookup.cancelled)
        return false;
    printNotices(lookup.outcome);
    record.database = lookup.outcome.notices();
    if (ids.accurateRipKnown)
        record.database.push_back("asked at " + choice.base + "/" +
                                  accurateRipFilePath(ids.accurateRip));
    // An answer without verdicts leaves the disc good. The notices stored above tell the log why
    // there are none.
    if (lookup.verdicts.empty())
        return true;
    printOut("AccurateRip database on %s\n", disc.path.c_str());
    for (RippedTrack& track : disc.ripped) {
        const size_t index = audioIndexOf(disc, track.number);
        // Passes over track 0, whose index lies past the verdicts, and tracks the database said
        // nothing of.
        if (index >= lookup.verdicts.size() || lookup.verdicts[index].empty())
            continue;
        track.databaseVerdict = lookup.verdicts[index];
        printOut("Track %2d  AccurateRip: %s\n", track.number, track.databaseVerdict.c_str());
    }
    for (const std::string& line : lookup.offsetLines) {
        printOut("AccurateRip on the disc: %s\n", line.c_str());
        record.database.push_back("the disc: " + line);
    }
    // The lookup's own count decides here, not the texts of the verdicts printed above.
    if (lookup.notAccurate == 0)
        return true;
    printError(disc.path + ": " + std::to_string(lookup.notAccurate) + " of " +
               std::to_string(disc.ripped.size()) +
               " tracks are not accurate by the AccurateRip database (their files are in place)");
    return false;
}

// An image rip's log vouches for the whole range alone: held against every
// audio track's checksums joined, once all were read.
bool checkRange(const Disc& disc, RipLogDisc& record) {
    const ExtractionLog& log = disc.proof.log.log;
    // One of the two range CRCs is enough to go on. A log that has neither leaves nothing to
    // compare, which counts as agreement.
    if (disc.proof.log.path.empty() || (!log.rangeCrc && !log.rangeCrcWithoutNullSamples))
        return true;
    // Collected in disc order, since the checksums are joined into one range. Track 0 is left out
    // because it is not among the audio tracks.
    std::vector<TrackChecksums> sums;
    for (const RippedTrack& track : disc.ripped)
        if (track.sums && audioIndexOf(disc, track.number) < disc.audioTracks.size())
            sums.push_back(*track.sums);
    // A single gap makes the joined CRC meaningless: with 9 of 10 tracks read the range is noted
    // as unchecked, and the disc is not failed for it.
    if (sums.size() != disc.audioTracks.size()) {
        record.range = "not checked: not every track of the disc was read";
        printNote("the whole range's CRC in " + disc.proof.log.path +
                  " is not checked: " + "not every track of " + disc.path + " was read");
        return true;
    }
    const bool agrees = printRangeComparison(log, sums);
    record.range = comparisonText(compareRangeWithLog(log, joinedRange(sums)));
    if (!agrees)
        printError(disc.path + ": the image's whole range differs from the log " +
                   disc.proof.log.path + " (its tracks' files are in place)");
    return agrees;
}

// This run's record with the size and CRC of each file put in place, as
// read back (readBackOutputs).
RipLogRecord recordOfRip(const Disc& disc, bool proved) {
    // Outputs and ripped tracks are paired by position, so both lists must keep the same disc
    // order. If their counts differ, as when 3 of 10 tracks were ripped, the record cannot be
    // complete.
    RipLogRecord record = disc.record;
    bool everyTrack = disc.ripped.size() == record.outputs.size();
    for (size_t i = 0; i < disc.ripped.size() && i < record.outputs.size(); ++i) {
        RipLogRecord::Output& output = record.outputs[i];
        const std::optional<RippedTrack::ReadBack>& readBack = disc.ripped[i].readBack;
        // A file that was written but could not be read back stays unknown, and the record is then
        // incomplete as well.
        output.known = disc.ripped[i].written && readBack.has_value();
        if (output.known) {
            output.bytes = readBack->bytes;
            output.crc = readBack->crc;
        }
        everyTrack = everyTrack && output.known;
    }
    record.complete = everyTrack && proved;
    return record;
}

} // namespace

void readBackOutputs(Discs& discs) {
    // The pointers lead into the discs' `ripped` vectors, which must not grow or shrink until the
    // parallel work is done. Each job sets the readBack of its own track alone, so no lock is
    // needed.
    std::vector<RippedTrack*> written;
    for (const auto& disc : discs)
        for (RippedTrack& track : disc->ripped)
            if (track.written)
                written.push_back(&track);
    // Every disc's files at once, each on its own: the run waits for them.
    forEachInParallel(written.size(), processorsAvailable(), [&](size_t i) {
        RippedTrack::ReadBack readBack;
        std::string error;
        // On failure readBack stays empty, which recordOfRip turns into an output that is not
        // known.
        if (wholeFileCrc(written[i]->outputPath, readBack.bytes, readBack.crc, error))
            written[i]->readBack = readBack;
    });
}

// Call it once for each disc: hiddenPregapFrames is left as it was, so a second call would insert
// another track 0.
std::string takeHiddenTrack(Disc& disc, bool refused) {
    RipPlan& plan = disc.input.plan;
    if (plan.hiddenPregapFrames == 0 || plan.tracks.empty())
        return "";
    // Built before the insertion below, while the front of the plan is still the first real track.
    const std::string before = "the " + formatDuration(plan.hiddenPregapFrames) + " before track " +
                               std::to_string(plan.tracks.front().track->number);
    // Refusal is tested first, which spares reading the audio to look for sound.
    if (refused)
        return before + " (a hidden track) are not ripped (--no-hidden-track)";
    bool sound = false;
    const Outcome read = hiddenTrackHasSound(disc.input, sound);
    if (!read.ok)
        return before + " (a hidden track) are not ripped: " + read.error;
    if (!sound)
        return before + " (a hidden pregap) are digital silence and are not ripped";
    // The plan refers to tracks by pointer, so track 0 needs a CueTrack that lives as long as the
    // disc. It starts as a copy of the first track, less the title and performer that belong to
    // that track alone. The Disc must stay at its address from here on.
    disc.hiddenTrack = *plan.tracks.front().track;
    disc.hiddenTrack.number = 0;
    disc.hiddenTrack.title.clear();
    disc.hiddenTrack.performer.clear();
    PlannedTrack hidden;
    hidden.track = &disc.hiddenTrack;
    hidden.segments = plan.hiddenTrack;
    hidden.frameCount = plan.hiddenPregapFrames;
    plan.tracks.insert(plan.tracks.begin(), hidden);
    return before + " (a hidden track) are ripped as track 0";
}

RippedTrack trackToRip(const Disc& disc, const PlannedTrack& planned,
                       const std::string& outputPath) {
    RippedTrack track;
    track.number = planned.track->number;
    track.outputPath = outputPath;
    track.frames = planned.frameCount;
    // The start is taken from the first segment alone, its byte offset turned into frames within
    // the file it lies in. A track without segments keeps the default start.
    if (!planned.segments.empty()) {
        const AudioSegment& first = planned.segments.front();
        track.start = samplePosition(first.firstByte / kBytesPerFrame) + " of " +
                      disc.input.files[first.fileIndex].path;
    }
    return track;
}

void addLogsWord(const Disc& disc, RippedTrack& track) {
    if (!track.sums || disc.proof.log.path.empty())
        return;
    // The log may have no entry for this number; `logged` then stays unset and writeTrack leaves
    // the comparison out.
    if (const LoggedTrack* logged = disc.proof.log.log.track(track.number)) {
        track.logged = compareWithLog(*logged, *track.sums);
        track.loggedAccurateRip = logged->accurateRip.line;
    }
}

DiscProof proveRippedDisc(Disc& disc, const AccurateRipChoice& choice) {
    DiscProof proof;
    RipLogDisc& record = proof.record;
    record.path = disc.path;
    record.inputFiles = inputFiles(disc);
    record.extractionLog = extractionLogText(disc.proof);
    // Looked at after ripping, to cover the whole time the tracks were compared. A change is told
    // to the user and added to the log's text, but does not make the disc fail.
    const std::string logChanged = logChange(disc.proof);
    if (!logChanged.empty()) {
        const std::string said = logChanged + " while " + disc.path +
                                 " was ripped; its tracks were held against the log as it was "
                                 "read when the rip began";
        printNote(said);
        record.extractionLog += "; " + said;
    }
    DiscIds ids;
    const Outcome worked = discIdsOfInput(disc.input, disc.proof.log, ids);
    if (choice.ask) // they decide what is asked
        printNotices(worked);
    // The IDs and the reasons for missing ones go into the log even when the database is not asked
    // and nothing of them is printed.
    record.idLines = discIdLines(ids);
    record.idNotes = worked.notices();
    bool good = askDatabase(disc, choice, ids, record);
    // Interrupted meanwhile: the disc is not proved, and keeps the log of its begun rip.
    if (interrupted())
        return proof;
    // checkRange stands on the left so that it runs and reports even when the database has already
    // failed the disc; the other way round, && would skip it.
    good = checkRange(disc, record) && good;
    // Copied after askDatabase, which sets each track's databaseVerdict.
    record.tracks = disc.ripped;
    // A disc of which nothing was written leaves nothing behind.
    proof.logWanted = !disc.logPath().empty() &&
                      std::any_of(disc.ripped.begin(), disc.ripped.end(),
                                  [](const RippedTrack& track) { return track.written; });
    record.record = recordOfRip(disc, good);
    proof.made = true;
    proof.proved = good;
    return proof;
}

void writeProvedLog(const Disc& disc, const RipLogRun& run, DiscProof& proof) {
    // logWritten keeps its initial success here, so a log that was not wanted does not count as a
    // failed one in takeProvedLog.
    if (!proof.logWanted)
        return;
    proof.logWritten = prepareFoldersBelow(disc.logFolder, disc.logName);
    // Over the log of the begun rip, which this run wrote.
    if (proof.logWritten.ok)
        proof.logWritten = writeRipLog(disc.logPath(), run, proof.record, true);
}

bool takeProvedLog(Disc& disc, const DiscProof& proof) {
    // The disc's record stays as it was before the proof.
    if (!proof.made)
        return false;
    if (!proof.logWritten.ok)
        printError(disc.logPath() + " was not written: " + proof.logWritten.error);
    else if (proof.logWanted)
        printOut("Log: %s\n", disc.logPath().c_str());
    const bool good = proof.proved && proof.logWritten.ok;
    disc.record = proof.record.record;
    // A record whose log did not reach the disk must not count as complete, even if all tracks
    // were put in place.
    disc.record.complete = disc.record.complete && good;
    return good;
}
