// vantrel-host rip DISC.cue|IMAGE.flac|IMAGE.wv ... | --recurse FOLDER ...
//                 [--output-dir DIR] [--name TEMPLATE] [--format N | --bitrate K [--mono]]
//                 [--shard K/N] [--force]
//                 [--overwrite] [-j N] [--track N] [--no-verify] [--accuraterip]
//                 [--accuraterip-url BASE]
//
// A disc whose own log shows it ripped whole, from the same inputs with the
// same settings, its files all in place as the log records them, is up to
// date and left as it is (up_to_date.h) unless --force; any other is ripped
// again whole, over its own earlier files (those its log names). Its log is
// written as its rip begins, so that a run cut short at any moment leaves
// what names every file it put in place.
//
// Each audio track's checksums are worked out as it is encoded and printed
// under it; with an extraction log beside the sheet, a track whose audio is
// not what the log vouches for is not put in place unless --no-verify. Once
// every track is done, each disc is asked of the AccurateRip database (when
// chosen) and its log written beside its tracks (rip_disc.h).
#include "commands/commands.h"

#include "commands/accuraterip_option.h"
#include "commands/batch_options.h"
#include "commands/command_line.h"
#include "commands/disc_arguments.h"
#include "commands/jobs_option.h"
#include "commands/log_report.h"
#include "commands/rip_disc.h"
#include "commands/up_to_date.h"
#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/progress_bar.h"
#include "console/run_summary.h"
#include "console/worker_link.h"
#include "files/cue_input.h"
#include "files/extraction_log_input.h"
#include "files/file_identity.h"
#include "files/output_folder.h"
#include "files/output_name.h"
#include "platform/system_path.h"
#include "platform/windows_error.h"
#include "proof/checksums_text.h"
#include "naming/disc_shard.h"
#include "naming/file_paths.h"
#include "naming/name_template.h"
#include "naming/output_collisions.h"
#include "session/encode_job.h"
#include "session/settings_key.h"
#include "session/track_tags.h"
#include "session/worker_pool.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Given to a worker: the digest of the sheet (and of its files) as its parent read it.
constexpr char kSheetDigestOption[] = "--sheet-digest";
// Given to a worker: the disc's folders below the folder searched (%folder%).
constexpr char kFoldersOption[] = "--folders";
// One share of the discs found, for one of several runs over a library.
constexpr char kShardOption[] = "--shard";
// The outputs' names below the output folder, folders made as needed.
constexpr char kNameOption[] = "--name";
// A track that differs from the extraction log is written all the same.
constexpr char kNoVerifyFlag[] = "--no-verify";
// Discs up to date are ripped again.
constexpr char kForceFlag[] = "--force";

TrackTexts trackTexts(const CueSheet& sheet, const CueTrack& track) {
    TrackTexts texts;
    texts.title = sheetTextInUtf8(sheet, track.title);
    texts.artist =
        sheetTextInUtf8(sheet, track.performer.empty() ? sheet.performer : track.performer);
    texts.album = sheetTextInUtf8(sheet, sheet.title);
    texts.genre = sheetTextInUtf8(sheet, track.genre.empty() ? sheet.genre : track.genre);
    return texts;
}

// Where the tracks go: the output folder, and the names below it.
struct RipOutputs {
    std::string folder;
    std::string nameText; // --name as given, handed on to the workers; "" for the default
    NameTemplate names;
};

size_t trackCount(const Discs& discs) {
    size_t tracks = 0;
    for (const auto& disc : discs)
        tracks += disc->input.plan.tracks.size();
    return tracks;
}

// The extraction log beside the sheet, as verify finds it; a log that
// cannot be read is a note, and the rip goes on without it.
void findLog(const std::string& cuePath, RipProof& proof) {
    const Outcome read = openLogBeside(cuePath, proof.log);
    if (runningAsWorker()) // its parent has said all this
        return;
    if (!read.ok) {
        proof.logNote = read.error;
        printNote(read.error + "; ripping without it");
        return;
    }
    printNotices(read);
}

// The encoded track's checksums held against the log: false, keeping the
// file out, when they differ (unless --no-verify).
bool approveTrack(const RipProof& proof, const CueTrack& track, const TrackChecksums& sums,
                  LogComparison& comparison, std::string& why) {
    const LoggedTrack* logged =
        proof.log.path.empty() ? nullptr : proof.log.log.track(track.number);
    if (logged == nullptr)
        return true;
    comparison = compareWithLog(*logged, sums);
    if (comparison.agrees() || !proof.refuseDifferences)
        return true;
    why = "its audio differs from the extraction log " + proof.log.path;
    for (const std::string& difference : comparison.differences)
        why += "; " + difference;
    why += " (--no-verify writes it all the same)";
    return false;
}

// REM DATE is a year, or a date that starts with one.
std::string yearOf(const std::string& date) {
    const bool startsWithYear =
        date.size() >= 4 &&
        std::all_of(date.begin(), date.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
    return startsWithYear ? date.substr(0, 4) : date;
}

NameFields nameFieldsOf(const Disc& disc, const CueTrack& track) {
    const CueSheet& sheet = disc.input.sheet;
    const TrackTexts texts = trackTexts(sheet, track);
    NameFields fields = nameFieldsOfTrack(track.number);
    fields[NameField::artist] = texts.artist;
    fields[NameField::album] = texts.album;
    fields[NameField::title] = texts.title;
    fields[NameField::genre] = texts.genre;
    fields[NameField::disc] = sheetTextInUtf8(sheet, sheet.discNumber);
    fields[NameField::year] = yearOf(sheetTextInUtf8(sheet, sheet.date));
    fields[NameField::folder] = disc.folders;
    return fields;
}

// "07 - Title.mp3" by default; below the output folder, in folders of its own
// with a template that makes them.
std::string outputName(const RipOutputs& outputs, const Disc& disc, const PlannedTrack& planned) {
    return expandNameTemplate(outputs.names, nameFieldsOf(disc, *planned.track));
}

std::string outputPath(const RipOutputs& outputs, const Disc& disc, const PlannedTrack& planned) {
    return joinPath(outputs.folder, outputName(outputs, disc, planned));
}

// "track 3", or "track 3 of Disc 2.cue" in a run of several discs.
std::string trackLabel(const Disc& disc, const PlannedTrack& planned, bool severalDiscs) {
    return "track " + std::to_string(planned.track->number) +
           (severalDiscs ? " of " + disc.path : "");
}

// Before anything is written: no two tracks of the run to one file.
bool refuseSharedOutputs(const RipOutputs& outputs, const Discs& discs) {
    std::vector<PlannedOutput> planned;
    for (const auto& disc : discs)
        for (const PlannedTrack& track : disc->input.plan.tracks)
            planned.push_back(
                {outputPath(outputs, *disc, track), trackLabel(*disc, track, discs.size() > 1)});
    for (const auto& disc : discs)
        if (!disc->logPath().empty())
            planned.push_back({disc->logPath(), "the rip's log of " + disc->path});
    const Outcome distinct = checkOutputsDistinct(planned, outputNameKey);
    if (distinct.ok)
        return false;
    refusal("rip: " + distinct.error);
    return true;
}

// Nothing the rip reads may be one of its outputs: each sheet, and each file
// it names.
bool refuseOutputsThatAreInputs(const Discs& discs, const RipOutputs& outputs) {
    InputFiles inputs;
    for (const auto& disc : discs) {
        inputs.add(disc->path);
        for (const PcmSource& file : disc->input.files)
            inputs.add(file.path);
    }
    for (const auto& disc : discs) {
        std::vector<std::pair<std::string, std::string>> written; // output, what it is
        for (const PlannedTrack& planned : disc->input.plan.tracks)
            written.emplace_back(outputPath(outputs, *disc, planned),
                                 trackLabel(*disc, planned, discs.size() > 1) + "'s output");
        if (!disc->logPath().empty())
            written.emplace_back(disc->logPath(), "the rip's log of " + disc->path);
        for (const auto& [output, what] : written)
            if (const std::string* same = inputs.sameFileAs(output)) {
                refusal("rip: " + what + " " + output + " is the input " + *same +
                        " (the same file under another name); rip into another folder with "
                        "--output-dir");
                return true;
            }
    }
    return false;
}

void printSheetNotes(const CueInput& input, const Outcome& opened) {
    printNotices(opened);
    if (input.plan.hiddenPregapFrames > 0)
        printNote("the " + formatDuration(input.plan.hiddenPregapFrames) + " before track " +
                  std::to_string(input.plan.tracks.front().track->number) +
                  " (a hidden pregap) belong to no track and are not ripped");
    for (const PregapAfterData& pregap : input.plan.pregapsAfterData)
        printNote("the " + formatDuration(pregap.frames) + " before track " +
                  std::to_string(pregap.trackNumber) +
                  " (its pregap, after a data track) belong to no track and are not ripped");
}

void warnOfUnfitGenres(const Discs& discs) {
    std::set<std::string> unfitGenres;
    for (const auto& disc : discs)
        for (const PlannedTrack& planned : disc->input.plan.tracks) {
            const std::string genre = trackTexts(disc->input.sheet, *planned.track).genre;
            if (!genreFitsTag(genre) && unfitGenres.insert(genre).second)
                printWarning("the genre '" + genre +
                             "' is not in the ID3v1 list; the tags will name no genre");
        }
}

// With --track N only that track is ripped (a worker's task).
bool keepOnlyTrack(const ParsedArgs& parsed, RipPlan& plan, std::string& error) {
    const std::string* text = parsed.value("--track");
    if (text == nullptr)
        return true;
    char* end = nullptr;
    const long number = std::strtol(text->c_str(), &end, 10);
    for (const PlannedTrack& planned : plan.tracks) {
        if (!text->empty() && *end == '\0' && planned.track->number == number) {
            const PlannedTrack only = planned;
            plan.tracks.assign(1, only);
            return true;
        }
    }
    error = "--track " + *text + ": the sheet has no such audio track";
    return false;
}

// One worker's command: the same rip, of one track of the sheet this
// process read (its digest).
WorkerTask trackTask(const Disc& disc, const PlannedTrack& planned, bool severalDiscs,
                     const RipOutputs& outputs, const BatchOptions& options) {
    std::vector<std::string> args = {
        "rip",          disc.path,      "--track",          std::to_string(planned.track->number),
        "--output-dir", outputs.folder, kSheetDigestOption, disc.input.digest};
    if (!outputs.nameText.empty())
        args.insert(args.end(), {kNameOption, outputs.nameText});
    if (!disc.folders.empty())
        args.insert(args.end(), {kFoldersOption, disc.folders});
    if (!disc.proof.refuseDifferences)
        args.push_back(kNoVerifyFlag);
    BatchOptions taskOptions = options;
    taskOptions.overwrite =
        options.overwrite || disc.isOwnOutput(outputName(outputs, disc, planned));
    return workerTask(outputPath(outputs, disc, planned), trackLabel(disc, planned, severalDiscs),
                      std::move(args), taskOptions, totalFrames(trackSources(disc.input, planned)));
}

// A worker rips only the sheet its parent read: one run never mixes the
// tracks of a sheet edited while it runs.
bool refuseAnotherSheet(const ParsedArgs& parsed, const std::string& cuePath,
                        const CueInput& input) {
    const std::string* digest = parsed.value(kSheetDigestOption);
    if (digest == nullptr || *digest == input.digest)
        return false;
    const std::string* track = parsed.value("--track");
    printError((track ? "track " + *track : cuePath) + " was not ripped: " + cuePath +
               " or a file it names changed after this rip began (rip again for the sheet as it "
               "is now)");
    return true;
}

// A disc's tracks one after another in this process, counted in the run's
// `count` (its files: every track of the run).
void ripInTurn(PlugInLibrary& plugIn, HKEY settings, Disc& disc, const RipOutputs& outputs,
               const BatchOptions& options, BatchCount& count) {
    const CueInput& input = disc.input;
    for (const PlannedTrack& planned : input.plan.tracks) {
        if (batchInterrupted(count))
            return;
        const TrackTexts texts = trackTexts(input.sheet, *planned.track);
        const std::string name = outputName(outputs, disc, planned);
        EncodeJob job;
        job.outputPath = joinPath(outputs.folder, name);
        disc.ripped.push_back(trackToRip(disc, planned, job.outputPath));
        RippedTrack& ripped = disc.ripped.back();
        job.overwrite = options.overwrite || disc.isOwnOutput(name);
        job.formatIndex = options.formatIndex;
        job.tags = makeTrackTagInfo(texts);
        job.sources = trackSources(input, planned);
        job.checksumEdges = disc.proof.edgesOf(*planned.track);
        LogComparison comparison;
        job.approve = [&](const TrackChecksums& sums, std::string& why) {
            return approveTrack(disc.proof, *planned.track, sums, comparison, why);
        };
        const std::string label = "track " + std::to_string(planned.track->number);
        std::string error;
        if (!prepareFoldersBelow(outputs.folder, name, error)) {
            printError(job.outputPath + " was not written: " + error);
            ripped.failure = error;
            ++count.failed;
            continue;
        }
        const EncodeOutcome outcome = encodeToFile(plugIn.exports(), settings, job, name);
        ripped.sums = outcome.checksums;
        ripped.written = outcome.result.ok;
        ripped.failure = outcome.result.error;
        ripped.mp3Bytes = outcome.bytes;
        addLogsWord(disc, ripped);
        if (outcome.result.ok) {
            printFileSummary(job.outputPath, outcome.frames, outcome.bytes, outcome.elapsedSeconds);
            printOut("  %s\n", checksumsText(*outcome.checksums).c_str());
            printLogComparison(label, comparison);
            ++count.done;
        } else {
            for (const std::string& warning : comparison.warnings)
                printWarning(label + ": " + warning);
            printError(job.outputPath + " was not written: " + outcome.result.error);
            ++count.failed;
        }
    }
}

// What each track's worker said of it (in the order of the tasks: disc by
// disc, track by track), taken into its disc's account.
void takeWorkersWord(const Discs& discs, const RipOutputs& outputs,
                     const std::vector<WorkerReport>& reports) {
    size_t task = 0;
    for (const auto& disc : discs)
        for (const PlannedTrack& planned : disc->input.plan.tracks) {
            const WorkerReport& report = reports[task++];
            disc->ripped.push_back(trackToRip(*disc, planned, outputPath(outputs, *disc, planned)));
            RippedTrack& ripped = disc->ripped.back();
            ripped.sums = report.checksums;
            ripped.written = report.done;
            ripped.mp3Bytes = report.finished.size;
            addLogsWord(*disc, ripped);
        }
}

// Several tracks at once (of every disc, in one pool), each in a worker
// process of its own; one after another in this process otherwise.
BatchCount ripTracks(PlugInLibrary& plugIn, HKEY settings, const Discs& discs,
                     const RipOutputs& outputs, const BatchOptions& options) {
    if (options.jobs > 1 && trackCount(discs) > 1) {
        std::vector<WorkerTask> tasks;
        for (size_t d = 0; d < discs.size(); ++d)
            for (const PlannedTrack& planned : discs[d]->input.plan.tracks) {
                tasks.push_back(trackTask(*discs[d], planned, discs.size() > 1, outputs, options));
                tasks.back().group = d;
            }
        std::vector<WorkerReport> reports;
        const BatchCount count =
            runInWorkers(tasks, options.jobs, "tracks", discs.size() > 1 ? "discs" : "", &reports);
        takeWorkersWord(discs, outputs, reports);
        return count;
    }
    BatchCount count;
    count.files = trackCount(discs);
    for (const auto& disc : discs)
        ripInTurn(plugIn, settings, *disc, outputs, options, count);
    return count;
}

// The command line read and checked; kExitOk, or the exit code after the
// error was printed.
int readRipCommandLine(PlugInLibrary& plugIn, const Args& args, ParsedArgs& parsed,
                       BatchOptions& options, RipOutputs& outputs, AccurateRipChoice& choice,
                       DiscShard& shard) {
    std::set<std::string> ownValues = kAccurateRipOptions;
    ownValues.insert({"--track", kNameOption, kShardOption});
    if (runningAsWorker())
        ownValues.insert({kSheetDigestOption, kFoldersOption});
    std::set<std::string> ownFlags = kAccurateRipFlags;
    ownFlags.insert({kNoVerifyFlag, kRecurseFlag, kForceFlag});
    int exitCode = parseBatchCommandLine("rip", args, ownValues, parsed, ownFlags);
    if (exitCode != kExitOk)
        return exitCode;
    if (const std::string* shardText = parsed.value(kShardOption)) {
        const Outcome read = parseDiscShard(*shardText, shard);
        if (!read.ok)
            return usageError("rip: " + read.error);
    }
    std::string error;
    if (!accurateRipFromArgs(parsed, choice, error))
        return usageError("rip: " + error);
    if (parsed.positional.empty())
        return usageError("rip takes cue sheets, image files or (with --recurse) folders");
    if ((parsed.positional.size() > 1 || parsed.flags.count(kRecurseFlag) != 0) &&
        parsed.value("--track") != nullptr)
        return usageError("rip: --track takes one cue sheet or image file");
    exitCode = readBatchOptions("rip", parsed, plugIn, options);
    if (exitCode != kExitOk)
        return exitCode;
    const std::string* outputFolderOption = parsed.value("--output-dir");
    outputs.folder = outputFolderOption ? *outputFolderOption : ".";
    if (!checkOutputPath(outputs.folder, error))
        return refusal("rip: " + error);
    const std::string* nameOption = parsed.value(kNameOption);
    outputs.nameText = nameOption ? *nameOption : "";
    const Outcome names =
        parseNameTemplate(nameOption ? *nameOption : kDefaultNameTemplate, outputs.names);
    if (!names.ok)
        return usageError("rip: --name " + outputs.nameText + ": " + names.error);
    return kExitOk;
}

// With --shard K/N only the discs of share K, by their paths below the
// folder searched (or as named); false, having said so, when that leaves
// none of a search that found some.
bool keepShard(const DiscShard& shard, std::vector<std::string>& paths,
               std::vector<std::string>& below) {
    if (shard.count == 1 || paths.empty())
        return true;
    std::vector<std::string> keptPaths, keptBelow;
    for (size_t d = 0; d < paths.size(); ++d)
        if (isInShard(shard, below[d].empty() ? paths[d] : below[d])) {
            keptPaths.push_back(paths[d]);
            keptBelow.push_back(below[d]);
        }
    printOut("Share %u of %u: %zu of the %zu discs\n", shard.index, shard.count, keptPaths.size(),
             paths.size());
    paths.swap(keptPaths);
    below.swap(keptBelow);
    return !paths.empty();
}

// Each sheet and its files read and the notes on them shown; a disc that
// cannot be read is said so and left out (counted in `unread`).
// kExitOk, or the exit code after the error was printed.
int openDiscs(const ParsedArgs& parsed, const std::vector<std::string>& paths,
              const std::vector<std::string>& below, Discs& discs, size_t& unread) {
    const std::string* workersFolders = parsed.value(kFoldersOption);
    for (size_t d = 0; d < paths.size(); ++d) {
        const std::string& path = paths[d];
        auto disc = std::make_unique<Disc>();
        disc->path = path;
        disc->folders = workersFolders ? *workersFolders : folderOf(below[d]);
        const Outcome opened = openRipInput(path, disc->input);
        if (!opened.ok) {
            printError(opened.error);
            ++unread;
            continue;
        }
        if (refuseAnotherSheet(parsed, path, disc->input))
            return kExitFailed;
        // A worker rips one track of a sheet whose notes its parent has shown.
        if (!runningAsWorker())
            printSheetNotes(disc->input, opened);
        RipProof& proof = disc->proof;
        for (const PlannedTrack& planned : disc->input.plan.tracks)
            disc->audioTracks.push_back(planned.track->number);
        if (!disc->audioTracks.empty()) {
            proof.firstTrack = disc->audioTracks.front();
            proof.lastTrack = disc->audioTracks.back();
        }
        proof.refuseDifferences = parsed.flags.count(kNoVerifyFlag) == 0;
        findLog(path, proof);
        discs.push_back(std::move(disc));
    }
    return discs.empty() ? kExitFailed : kExitOk;
}

// Each disc's log beside its first track (in the output folder, unless the
// names make folders), named for the sheet or image; a worker writes none.
void placeLogs(const RipOutputs& outputs, Discs& discs) {
    if (runningAsWorker())
        return;
    for (const auto& disc : discs) {
        const std::vector<PlannedTrack>& tracks = disc->input.plan.tracks;
        const std::string folder =
            tracks.empty() ? "" : folderOf(outputName(outputs, *disc, tracks.front()));
        disc->logFolder = outputs.folder;
        disc->logName = folder + ripLogName(disc->path);
    }
}

// The record of each disc's log at its place, when it reads as one of ours.
void readEarlierLogs(Discs& discs) {
    for (const auto& disc : discs) {
        RipLogRecord earlier;
        if (!disc->logPath().empty() && readRipLogRecord(disc->logPath(), earlier).ok)
            disc->earlier = earlier;
    }
}

// A log already there that is not the disc's own rip log is replaced only
// with --overwrite: said before anything is ripped.
bool refuseLogsInTheWay(const Discs& discs, bool overwrite) {
    for (const auto& disc : discs) {
        std::string error;
        if (!disc->logPath().empty() && !disc->earlier &&
            !checkOutputFree(disc->logPath(), overwrite, error)) {
            refusal("rip: the rip's log of " + disc->path + ": " + error);
            return true;
        }
    }
    return false;
}

// The tracks to rip chosen and their outputs checked against each other and
// the inputs; kExitOk, or the exit code after the error was printed.
int checkOutputs(const ParsedArgs& parsed, const RipOutputs& outputs, bool overwrite,
                 Discs& discs) {
    placeLogs(outputs, discs);
    readEarlierLogs(discs);
    if (refuseSharedOutputs(outputs, discs) || refuseLogsInTheWay(discs, overwrite))
        return kExitUsage;
    // A worker looks at its own track's output alone: opening a sibling's
    // would make that sibling's replacing rename fail while it is open.
    std::string error;
    if (!keepOnlyTrack(parsed, discs.front()->input.plan, error))
        return usageError("rip: " + error);
    if (refuseOutputsThatAreInputs(discs, outputs))
        return kExitUsage;
    return kExitOk;
}

void printRunHeader(PlugInLibrary& plugIn, const Discs& discs, const RipOutputs& outputs,
                    const BatchOptions& options) {
    const std::string format = formatName(plugIn.exports(), options.formatIndex);
    if (discs.size() == 1)
        printOut("Ripping %zu tracks of %s at %s into %s\n", trackCount(discs),
                 discs.front()->path.c_str(), format.c_str(), outputs.folder.c_str());
    else
        printOut("Ripping %zu tracks of %zu discs at %s into %s\n", trackCount(discs), discs.size(),
                 format.c_str(), outputs.folder.c_str());
    for (const auto& disc : discs)
        if (!disc->proof.log.path.empty())
            printOut("Each track of %s is checked against %s\n", disc->path.c_str(),
                     disc->proof.log.path.c_str());
}

// What each disc's log says of the programs, the format and the settings.
RipLogRun ripLogRun(const PlugInLibrary& plugIn, const HostSettingsKey& settings,
                    const BatchOptions& options) {
    RipLogRun run;
    run.programs = programLines(plugIn);
    run.format = formatName(plugIn.exports(), options.formatIndex) + " (format " +
                 std::to_string(options.formatIndex) + ")";
    run.settings = settingsLines(settings.get(), settings.displayName());
    return run;
}

// Everything of this run that the files and the logs are made by: the
// programs by their versions, not by where they were loaded from, so that
// machines sharing a library's shares agree.
std::string settingsDigest(const RipLogRun& run, const ParsedArgs& parsed,
                           const RipOutputs& outputs, const AccurateRipChoice& choice) {
    std::vector<std::string> lines;
    for (const std::string& program : run.programs) // "NAME VERSION  PATH"
        lines.push_back(program.substr(0, program.find("  ")));
    lines.push_back(run.format);
    lines.insert(lines.end(), run.settings.begin(), run.settings.end());
    lines.push_back("names " + outputs.nameText);
    lines.push_back(parsed.flags.count(kNoVerifyFlag) != 0 ? "no verify" : "verify");
    lines.push_back(choice.ask ? "AccurateRip " + choice.base : "no AccurateRip");
    return digestOfLines(lines);
}

// Each disc's record for this run, and the discs up to date taken out of
// `discs` (said so, unless --force rips them again).
Discs takeUpToDate(const ParsedArgs& parsed, const RipOutputs& outputs, const std::string& settings,
                   Discs& discs) {
    Discs upToDate, toRip;
    for (auto& disc : discs) {
        disc->record.inputs = inputsDigest(*disc);
        disc->record.settings = settings;
        for (const PlannedTrack& planned : disc->input.plan.tracks)
            disc->record.outputs.push_back({outputName(outputs, *disc, planned)});
        const bool check = disc->earlier && parsed.flags.count(kForceFlag) == 0;
        const std::string why =
            check ? whyNotUpToDate(*disc->earlier, disc->record, outputs.folder) : "";
        if (check && why.empty()) {
            printOut("Up to date: %s (%s)\n", disc->path.c_str(), disc->logPath().c_str());
            upToDate.push_back(std::move(disc));
            continue;
        }
        if (check)
            printNote(disc->path + " is ripped again: " + why);
        toRip.push_back(std::move(disc));
    }
    discs.swap(toRip);
    return upToDate;
}

// Before any track of it is put in place: each disc's log says its rip has
// begun and names the files it will write. A disc whose log cannot be
// written is not ripped (counted in `failed`).
void writeLogsOfBegunRips(Discs& discs, size_t& failed) {
    Discs begun;
    for (auto& disc : discs) {
        std::string error;
        if (!prepareFoldersBelow(disc->logFolder, disc->logName, error) ||
            !writeRipLogOfBegunRip(disc->logPath(), disc->path, disc->record, true, error)) {
            printError(disc->path + " was not ripped: its log " + disc->logPath() +
                       " was not written: " + error);
            ++failed;
            continue;
        }
        begun.push_back(std::move(disc));
    }
    discs.swap(begun);
}

// Once every track is done (and unless the run was stopped): each disc
// proved as a whole and its log written; how many discs failed that. The
// log of a begun rip that put nothing in place, and had no files of an
// earlier rip to name, goes: such a disc leaves nothing behind.
size_t proveDiscs(const RipLogRun& run, const Discs& discs, const AccurateRipChoice& choice) {
    size_t failed = 0;
    for (const auto& disc : discs) {
        const bool anyWritten = std::any_of(disc->ripped.begin(), disc->ripped.end(),
                                            [](const RippedTrack& track) { return track.written; });
        if (!anyWritten && !disc->earlier)
            DeleteFileW(systemPath(disc->logPath()).c_str());
        if (!interrupted())
            failed += proveRippedDisc(*disc, choice, run) ? 0 : 1;
    }
    return failed;
}

// The run's closing line.
void printRunSummary(const Discs& ripped, size_t upToDate, size_t failedUnripped,
                     const WallClock& clock) {
    RunSummary summary;
    summary.discsUpToDate = upToDate;
    summary.discsFailed = failedUnripped;
    for (const auto& disc : ripped) {
        for (const RippedTrack& track : disc->ripped) {
            summary.tracks += track.written ? 1 : 0;
            summary.frames += track.written ? track.frames : 0;
        }
        if (disc->record.complete)
            ++summary.discsDone;
        else if (interrupted())
            ++summary.discsNotFinished;
        else
            ++summary.discsFailed;
    }
    summary.seconds = clock.seconds();
    printOut("%s\n", runSummaryText(summary).c_str());
}

} // namespace

int runRipCommand(PlugInLibrary& plugIn, const Args& args) {
    const WallClock clock;
    ParsedArgs parsed;
    BatchOptions options;
    RipOutputs outputs;
    AccurateRipChoice choice;
    DiscShard shard;
    int exitCode = readRipCommandLine(plugIn, args, parsed, options, outputs, choice, shard);
    if (exitCode != kExitOk)
        return exitCode;
    size_t unsearched = 0;
    std::vector<std::string> below;
    std::vector<std::string> paths =
        discsOfArguments("rip", parsed.positional, parsed.flags.count(kRecurseFlag) != 0,
                         outputs.folder, unsearched, &below);
    if (!keepShard(shard, paths, below))
        return unsearched == 0 ? kExitOk : kExitFailed;
    Discs discs;
    size_t unread = 0;
    exitCode = openDiscs(parsed, paths, below, discs, unread);
    if (exitCode != kExitOk)
        return exitCode;
    exitCode = checkOutputs(parsed, outputs, options.overwrite, discs);
    if (exitCode != kExitOk)
        return exitCode;

    HostSettingsKey settings;
    if (!startPlugIn(plugIn, settings))
        return kExitFailed;
    const bool parent = !runningAsWorker();
    RipLogRun run;
    Discs upToDate;
    if (parent) {
        run = ripLogRun(plugIn, settings, options);
        upToDate =
            takeUpToDate(parsed, outputs, settingsDigest(run, parsed, outputs, choice), discs);
    }
    std::string error;
    if (!discs.empty() && !prepareOutputFolder(outputs.folder, error)) {
        printError(error);
        return kExitFailed;
    }
    size_t failed = unread;
    if (parent && !discs.empty()) {
        writeLogsOfBegunRips(discs, failed);
        printRunHeader(plugIn, discs, outputs, options);
        warnOfUnfitGenres(discs);
    }
    const BatchCount count = ripTracks(plugIn, settings.get(), discs, outputs, options);
    if (!parent)
        return count.allDone() ? kExitOk : kExitFailed;
    const size_t unproved = proveDiscs(run, discs, choice);
    if (unread > 0)
        printError(std::to_string(unread) + " of " + std::to_string(paths.size()) +
                   " discs could not be read");
    if (!count.allDone()) // the parent counts for all its workers
        printError(batchFailureText(count, "tracks"));
    printRunSummary(discs, upToDate.size(), failed, clock);
    const bool allGood = count.allDone() && failed == 0 && unsearched == 0 && unproved == 0;
    return allGood ? kExitOk : kExitFailed;
}
