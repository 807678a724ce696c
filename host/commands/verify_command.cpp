// vantrel-host verify DISC.cue|IMAGE.flac|IMAGE.wv|FOLDER ... [--recurse] [--accuraterip]
//                    [--accuraterip-url BASE] [-j N]
//
// Proves a rip without encoding it: each audio track read once for its CRCs
// and AccurateRip checksums, the disc's IDs, both held against the extraction
// log beside the sheet and, when asked, the AccurateRip database. Several
// sheets go to worker processes, as rip's tracks do.
#include "commands/commands.h"

#include "commands/accuraterip_lookup.h"
#include "commands/accuraterip_option.h"
#include "commands/command_line.h"
#include "commands/disc_arguments.h"
#include "commands/jobs_option.h"
#include "commands/log_report.h"
#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/progress_bar.h"
#include "files/cue_input.h"
#include "files/disc_ids_of_input.h"
#include "files/extraction_log_input.h"
#include "proof/checksums_text.h"
#include "proof/disc_ids_text.h"
#include "core/duration_text.h"
#include "session/pcm_pass.h"
#include "session/worker_pool.h"

namespace {

// What one sheet's verification found wrong.
struct SheetVerdict {
    // Stays false when the sheet cannot be opened, so good() fails even though no track was
    // counted as failed.
    bool opened = false;
    size_t tracks = 0;
    size_t failed = 0;         // differ from the log or not accurate
    bool rangeDiffers = false; // from an image rip's log
    bool good() const { return opened && failed == 0 && !rangeDiffers; }
};

// Every audio track read once, in disc order.
// With offsetWindows, what v1 at other offsets needs is kept on the way.
Outcome checksumTracks(const CueInput& input, const std::string& label, bool offsetWindows,
                       std::vector<TrackChecksums>& sums) {
    // The bar's total spans the whole disc, and `done` lives outside the loop so that the count
    // can run on from track to track.
    uint64_t total = 0;
    for (const PlannedTrack& planned : input.plan.tracks)
        total += planned.frameCount;
    ProgressBar progress(label, total);
    uint64_t done = 0;
    const size_t count = input.plan.tracks.size();
    for (size_t t = 0; t < count; ++t) {
        const PlannedTrack& planned = input.plan.tracks[t];
        // AccurateRip leaves out samples at the disc's two ends, so the first and last track must
        // be marked. Of 12 tracks, t = 0 gets {true, false} and t = 11 {false, true}; a lone track
        // gets both.
        TrackChecksummer checksummer(planned.frameCount, DiscEdges{t == 0, t + 1 == count},
                                     offsetWindows);
        const Outcome passed =
            passPcm(trackSources(input, planned), &checksummer, nullptr, progress, done);
        if (!passed.ok)
            return passed;
        // Pushed in plan order, so sums[t] belongs to input.plan.tracks[t]; verifySheet pairs them
        // by index. After a failed pass the vector holds just the tracks before it.
        sums.push_back(checksummer.result());
    }
    return Outcome::success();
}

// Opens the sheet, reads its log, checksums the tracks, asks the database and only then prints the
// results track by track. A sheet that cannot be opened or read ends the work early with a verdict
// that is not good; a log that cannot be read merely drops the comparison.
SheetVerdict verifySheet(const std::string& cuePath, const AccurateRipChoice& choice) {
    SheetVerdict verdict;
    CueInput input;
    const Outcome opened = openRipInput(cuePath, input);
    if (!opened.ok) {
        printError(opened.error);
        return verdict;
    }
    verdict.opened = true;
    verdict.tracks = input.plan.tracks.size();
    printNotices(opened);
    LogInput log;
    const Outcome logRead = openLogBeside(cuePath, input, log);
    if (!logRead.ok)
        printNote(logRead.error + "; verifying without it");
    else
        printNotices(logRead);
    // The disc's own track numbers, since a log counts for comparison only if it gives values for
    // these.
    std::vector<int> numbers;
    for (const PlannedTrack& planned : input.plan.tracks)
        numbers.push_back(planned.track->number);
    // "against" only where something will be compared.
    const bool withLog = logRead.ok && !log.path.empty() && logGivesValues(log.log, numbers);
    // Told apart from having no log at all, where the path is empty and this note is not printed.
    if (logRead.ok && !log.path.empty() && !withLog)
        printNote("the log " + log.path + " (" + logOriginText(log.log) +
                  ") gives no CRC or AccurateRip checksum of this disc's tracks: nothing is held "
                  "against it");

    printOut("Verifying %zu tracks of %s%s%s\n", verdict.tracks, cuePath.c_str(),
             withLog ? " against " : "", withLog ? log.path.c_str() : "");
    DiscIds ids;
    // The log is passed on even when `withLog` is false: that flag governs the comparisons of
    // tracks and range, not the IDs.
    printNotices(discIdsOfInput(input, log, ids));
    for (const std::string& line : discIdLines(ids))
        printOut("%s\n", line.c_str());
    std::vector<TrackChecksums> sums;
    // `choice.ask` serves as `offsetWindows`, so the extra data for other offsets is kept only
    // when the database is to be asked.
    const Outcome read = checksumTracks(input, cuePath, choice.ask, sums);
    if (!read.ok) {
        printError(cuePath + ": " + read.error);
        // Tracks read before the error count as failed too, because none of them gets compared.
        verdict.failed = verdict.tracks;
        return verdict;
    }
    const AccurateRipLookup database = askAccurateRip(
        choice, ids, DiscChecksums(sums.begin(), sums.end()), rereadShiftedV2(input));
    printNotices(database.outcome);

    // Track numbers come from the plan, as a disc's first track need not be number 1; `t` is only
    // the position.
    for (size_t t = 0; t < sums.size(); ++t) {
        const int number = input.plan.tracks[t].track->number;
        const TrackChecksums& track = sums[t];
        printOut("Track %2d  %s  %s\n", number, formatDuration(track.frames).c_str(),
                 checksumsText(track).c_str());
        bool good = true;
        // Null without a usable log or when the log lacks this track. `good` then stays true: a
        // missing value is reported but is no failure.
        const LoggedTrack* logged = withLog ? log.log.track(number) : nullptr;
        const LogComparison comparison =
            logged != nullptr ? compareWithLog(*logged, track) : LogComparison{};
        if (logged != nullptr)
            good = printLogComparison("track " + std::to_string(number), comparison);
        // An image rip's log vouches for the whole range instead.
        if (withLog && comparison.valuesCompared == 0 &&
            (logged != nullptr || (!log.log.rangeCrc && !log.log.rangeCrcWithoutNullSamples)))
            printOut("  log: no value for this track\n");
        // The bound matters because the lookup may give fewer verdicts than there are tracks, or
        // none.
        if (t < database.verdicts.size())
            printOut("  AccurateRip: %s\n", database.verdicts[t].c_str());
        verdict.failed += good ? 0 : 1;
    }
    for (const std::string& line : database.offsetLines)
        printOut("AccurateRip on the disc: %s\n", line.c_str());
    verdict.failed += database.notAccurate;
    // Without a usable log the range is not compared at all and cannot count as different.
    verdict.rangeDiffers = withLog && !printRangeComparison(log.log, sums);
    if (verdict.failed > 0)
        printError(cuePath + ": " + std::to_string(verdict.failed) + " of " +
                   std::to_string(verdict.tracks) +
                   " tracks differ from the log or are not accurate");
    if (verdict.rangeDiffers)
        printError(cuePath + ": the image's whole range differs from the log");
    return verdict;
}

// One worker's command: the same verify, of one sheet.
WorkerTask sheetTask(const std::string& cuePath, const AccurateRipChoice& choice) {
    WorkerTask task;
    task.name = cuePath;
    task.subject = cuePath;
    task.writesFile = false;
    // One sheet with `-j 1` takes the sequential path in runVerifyCommand, so a worker starts no
    // workers of its own.
    task.args = {"verify", cuePath, "-j", "1"};
    addAccurateRipArgs(choice, task.args);
    // Opened here just to add up the frames for the progress display. A failure is passed over,
    // since the worker opens the sheet again and prints the error itself.
    CueInput input;
    if (openRipInput(cuePath, input).ok)
        for (const PlannedTrack& planned : input.plan.tracks)
            task.frames += planned.frameCount;
    return task;
}

} // namespace

// Reads the options, gathers the sheets, then verifies them in workers or one after another.
// Command line faults end it before any sheet is opened; a sheet that fails does not keep the
// others from being verified.
int runVerifyCommand(const Args& args) {
    std::set<std::string> valueOptions = kAccurateRipOptions;
    valueOptions.insert(kJobsOptions.begin(), kJobsOptions.end());
    ParsedArgs parsed;
    std::set<std::string> flags = kAccurateRipFlags;
    flags.insert(kRecurseFlag);
    const Outcome parsedLine = parseArgs(args, valueOptions, flags, parsed);
    if (!parsedLine.ok)
        return exitAfter(parsedLine.within("verify: "));
    if (parsed.positional.empty())
        return usageError("verify takes cue sheets, images or (with --recurse) folders");
    AccurateRipChoice choice;
    const Outcome database = accurateRipFromArgs(parsed, choice);
    if (!database.ok)
        return exitAfter(database.within("verify: "));
    int jobs = 1;
    const Outcome jobsRead = jobsFromArgs(parsed, jobs);
    if (!jobsRead.ok)
        return exitAfter(jobsRead.within("verify: "));
    const bool recurse = parsed.flags.count(kRecurseFlag) != 0;
    // Set before the sheets are gathered, so that from here on Ctrl+C is noted and can be answered
    // with a message and an exit code.
    watchForInterrupt();

    // Arguments that fail while being gathered are counted here as well, so the run ends with
    // kExitFailed even if every sheet found is good.
    size_t failedSheets = 0;
    const std::vector<std::string> sheets =
        discsOfArguments("verify", parsed.positional, recurse, "", failedSheets);
    if (sheets.empty())
        return kExitFailed;
    // Workers pay only with several sheets: one sheet with `-j 4` is still verified in this
    // process.
    if (jobs > 1 && sheets.size() > 1) {
        std::vector<WorkerTask> tasks;
        for (const std::string& sheet : sheets)
            tasks.push_back(sheetTask(sheet, choice));
        const BatchCount count = runInWorkers(tasks, jobs, "sheets");
        return failedSheets == 0 && count.allDone() ? kExitOk : kExitFailed;
    }
    for (const std::string& sheet : sheets) {
        // Looked at before each sheet; an interrupt during the last one is caught by the check
        // after the loop.
        if (interrupted()) {
            printError("interrupted: the remaining sheets were not verified");
            return kExitFailed;
        }
        const SheetVerdict verdict = verifySheet(sheet, choice);
        failedSheets += verdict.good() ? 0 : 1;
    }
    if (interrupted()) { // during the last sheet, its database question cancelled
        printError("interrupted: " + sheets.back() + " was not verified to its end");
        return kExitFailed;
    }
    return failedSheets == 0 ? kExitOk : kExitFailed;
}
