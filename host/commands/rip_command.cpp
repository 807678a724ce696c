// vantrel-host rip DISC.cue|IMAGE.flac|IMAGE.wv ... | --recurse FOLDER ...
//                 [--output-dir DIR] [--name TEMPLATE] [--format N | --bitrate K [--mono]]
//                 [--shard K/N] [--force]
//                 [--overwrite] [-j N] [--track N] [--no-verify] [--no-hidden-track]
//                 [--accuraterip] [--accuraterip-url BASE]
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
#include "commands/album_gain.h"
#include "commands/batch_options.h"
#include "commands/command_line.h"
#include "commands/cover_option.h"
#include "commands/disc_arguments.h"
#include "commands/jobs_option.h"
#include "commands/log_report.h"
#include "commands/rip_disc.h"
#include "commands/rip_output_plan.h"
#include "commands/sheet_texts.h"
#include "commands/up_to_date.h"
#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/progress_bar.h"
#include "console/run_summary.h"
#include "console/worker_link.h"
#include "files/cue_input.h"
#include "files/extraction_log_input.h"
#include "files/folder_listing.h"
#include "files/output_folder.h"
#include "files/output_name.h"
#include "naming/disc_shard.h"
#include "naming/file_paths.h"
#include "platform/parallel_work.h"
#include "platform/system_path.h"
#include "proof/checksums_text.h"
#include "session/encode_job.h"
#include "session/settings_key.h"
#include "session/worker_pool.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// What this process is in the run: the whole of it, or a worker ripping one
// track for its parent, which says all that is said of the sheets and the
// run, and writes the discs' logs.
enum class RipRole { WholeRun, TrackWorker };

// Discs' logs written side by side at the run's end: each mostly waits on
// its flush to the disk.
constexpr int kLogsWrittenAtOnce = 16;
// Given to a worker: the digest of the sheet (and of its files) as its parent read it.
constexpr char kSheetDigestOption[] = "--sheet-digest";
// Given to a worker: the disc's folders below the folder searched (%folder%).
constexpr char kFoldersOption[] = "--folders";
// One share of the discs found, for one of several runs over a library.
constexpr char kShardOption[] = "--shard";
// Discs up to date are ripped again.
constexpr char kForceFlag[] = "--force";
// The outputs' names below the output folder, folders made as needed.
constexpr char kNameOption[] = "--name";
// A track that differs from the extraction log is written all the same.
constexpr char kNoVerifyFlag[] = "--no-verify";
// The audio before the first track is not ripped as track 0.
constexpr char kNoHiddenTrackFlag[] = "--no-hidden-track";
// Given to a worker: the extraction log its parent read, and what it says
// of the worker's track (worker_link.h).
constexpr char kExtractionLogOption[] = "--extraction-log";
constexpr char kLoggedTrackOption[] = "--logged-track";

size_t trackCount(const Discs& discs) {
    size_t tracks = 0;
    for (const auto& disc : discs)
        tracks += disc->input.plan.tracks.size();
    return tracks;
}

// A worker's log is what its parent read, handed over: it reads none.
bool takeParentsLog(const ParsedArgs& parsed, RipProof& proof) {
    const std::string* path = parsed.value(kExtractionLogOption);
    const std::string* logged = parsed.value(kLoggedTrackOption);
    if (path == nullptr)
        return logged == nullptr;
    proof.log.path = *path;
    if (logged == nullptr)
        return true;
    proof.log.log.tracks.emplace_back();
    return readLoggedTrackText(*logged, proof.log.log.tracks.back());
}

// The extraction log beside the sheet, as verify finds it, read once (with
// what it is, to tell a change once the disc is done); a log that cannot be
// read is a note, and the rip goes on without it.
void findLog(const std::string& cuePath, const CueInput& input, RipProof& proof) {
    const Outcome read = openLogBeside(cuePath, input, proof.log);
    if (read.ok && !proof.log.path.empty())
        identifyFile(proof.log.path, proof.logIdentity, proof.logStamp);
    if (!read.ok) {
        proof.logNote = read.error;
        printNote(read.error + "; ripping without it");
        return;
    }
    printNotices(read);
}

// The encoded track's checksums held against the log: a failure, keeping
// the file out, when they differ (unless --no-verify).
Outcome approveTrack(const RipProof& proof, const CueTrack& track, const TrackChecksums& sums,
                     LogComparison& comparison) {
    const LoggedTrack* logged =
        proof.log.path.empty() ? nullptr : proof.log.log.track(track.number);
    if (logged == nullptr)
        return Outcome::success();
    comparison = compareWithLog(*logged, sums);
    if (comparison.agrees() || !proof.refuseDifferences)
        return Outcome::success();
    std::string why = "its audio differs from the extraction log " + proof.log.path;
    for (const std::string& difference : comparison.differences)
        why += "; " + difference;
    return Outcome::failure(why + " (--no-verify writes it all the same)");
}

void printSheetNotes(const CueInput& input, const Outcome& opened) {
    printNotices(opened);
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
Outcome keepOnlyTrack(const ParsedArgs& parsed, RipPlan& plan) {
    const std::string* text = parsed.value("--track");
    if (text == nullptr)
        return Outcome::success();
    char* end = nullptr;
    const long number = std::strtol(text->c_str(), &end, 10);
    for (const PlannedTrack& planned : plan.tracks) {
        if (!text->empty() && *end == '\0' && planned.track->number == number) {
            const PlannedTrack only = planned;
            plan.tracks.assign(1, only);
            return Outcome::success();
        }
    }
    return Outcome::usageError("rip: --track " + *text + ": the sheet has no such audio track");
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
    if (disc.proof.offsetWindows) // the worker keeps them; its parent asks
        args.push_back("--accuraterip");
    const bool logRead = !disc.proof.log.path.empty() && disc.proof.logNote.empty();
    if (logRead)
        args.insert(args.end(), {kExtractionLogOption, disc.proof.log.path});
    if (const LoggedTrack* logged =
            logRead ? disc.proof.log.log.track(planned.track->number) : nullptr)
        args.insert(args.end(), {kLoggedTrackOption, loggedTrackText(*logged)});
    BatchOptions taskOptions = options;
    taskOptions.overwrite =
        options.overwrite || disc.isOwnOutput(outputName(outputs, disc, planned));
    return workerTask(outputPath(outputs, disc, planned), trackLabel(disc, planned, severalDiscs),
                      std::move(args), taskOptions, totalFrames(trackSources(disc.input, planned)));
}

// A worker rips only the sheet its parent read: one run never mixes the
// tracks of a sheet edited while it runs.
Outcome checkSameSheet(const ParsedArgs& parsed, const std::string& cuePath,
                       const CueInput& input) {
    const std::string* digest = parsed.value(kSheetDigestOption);
    if (digest == nullptr || *digest == input.digest)
        return Outcome::success();
    const std::string* track = parsed.value("--track");
    return Outcome::failure((track ? "track " + *track : cuePath) + " was not ripped: " + cuePath +
                            " or a file it names changed after this rip began (rip again for the "
                            "sheet as it is now)");
}

// A disc's tracks one after another in this process, counted in the run's
// `count` (its files: every track of the run).
void ripInTurn(PlugInLibrary& plugIn, HKEY settings, Disc& disc, const RipOutputs& outputs,
               const BatchOptions& options, BatchCount& count) {
    const CueInput& input = disc.input;
    Outcome coverNotices; // told by the parent as it read the disc
    const CoverPicture cover = coverFor(options, disc.path, &input, coverNotices);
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
        job.tagSet = options.tags;
        job.tags = makeTrackTagInfo(texts);
        job.texts = texts;
        job.cover = cover;
        job.sources = trackSources(input, planned);
        job.checksumEdges = disc.proof.edgesOf(*planned.track);
        job.offsetWindows = disc.proof.offsetWindows;
        LogComparison comparison;
        job.approve = [&](const TrackChecksums& sums) {
            return approveTrack(disc.proof, *planned.track, sums, comparison);
        };
        const std::string label = "track " + std::to_string(planned.track->number);
        const Outcome folders = prepareFoldersBelow(outputs.folder, name);
        if (!folders.ok) {
            printError(job.outputPath + " was not written: " + folders.error);
            ripped.failure = folders.error;
            ++count.failed;
            continue;
        }
        const EncodeOutcome outcome = encodeToFile(plugIn.exports(), settings, job, name);
        ripped.sums = outcome.checksums;
        ripped.written = outcome.result.ok;
        ripped.failure = outcome.result.error;
        ripped.mp3Bytes = outcome.bytes;
        ripped.identity = outcome.identity;
        ripped.loudness = outcome.loudness;
        addLogsWord(disc, ripped);
        if (outcome.result.ok) {
            printFileSummary(job.outputPath, outcome.frames, outcome.bytes, outcome.elapsedSeconds);
            printOut("  %s\n", checksumsText(*outcome.checksums).c_str());
            printLogComparison(label, comparison);
            if (comparison.valuesCompared == 0 && disc.proof.log.log.track(planned.track->number) &&
                logGivesValues(disc.proof.log.log, disc.audioTracks))
                printOut("  log: no value for this track\n");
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
            ripped.identity = report.finished.identity;
            TrackLoudness loudness;
            if (!report.loudness.empty() && readLoudnessLine(report.loudness, loudness))
                ripped.loudness = loudness;
            addLogsWord(*disc, ripped);
        }
}

// Several tracks at once (of every disc, in one pool), each in a worker
// process of its own; one after another in this process otherwise.
BatchCount ripTracks(PlugInLibrary& plugIn, HKEY settings, const Discs& discs,
                     const RipOutputs& outputs, const BatchOptions& options, WorkersAhead* ahead) {
    if (options.jobs > 1 && trackCount(discs) > 1) {
        std::vector<WorkerTask> tasks;
        for (size_t d = 0; d < discs.size(); ++d)
            for (const PlannedTrack& planned : discs[d]->input.plan.tracks) {
                tasks.push_back(trackTask(*discs[d], planned, discs.size() > 1, outputs, options));
                tasks.back().group = d;
            }
        std::vector<WorkerReport> reports;
        const BatchCount count = runInWorkers(tasks, options.jobs, "tracks",
                                              discs.size() > 1 ? "discs" : "", &reports, ahead);
        takeWorkersWord(discs, outputs, reports);
        return count;
    }
    BatchCount count;
    count.files = trackCount(discs);
    for (const auto& disc : discs)
        ripInTurn(plugIn, settings, *disc, outputs, options, count);
    return count;
}

// The command line read and checked.
Outcome readRipCommandLine(PlugInLibrary& plugIn, const Args& args, RipRole role,
                           ParsedArgs& parsed, BatchOptions& options, RipOutputs& outputs,
                           AccurateRipChoice& choice, DiscShard& shard) {
    std::set<std::string> ownValues = kAccurateRipOptions;
    ownValues.insert({"--track", kNameOption, kShardOption});
    if (role == RipRole::TrackWorker)
        ownValues.insert(
            {kSheetDigestOption, kExtractionLogOption, kLoggedTrackOption, kFoldersOption});
    std::set<std::string> ownFlags = kAccurateRipFlags;
    ownFlags.insert({kNoVerifyFlag, kNoHiddenTrackFlag, kRecurseFlag, kForceFlag});
    const Outcome parsedLine = parseBatchCommandLine("rip", args, ownValues, parsed, ownFlags);
    if (!parsedLine.ok)
        return parsedLine;
    if (const std::string* shardText = parsed.value(kShardOption)) {
        const Outcome read = parseDiscShard(*shardText, shard);
        if (!read.ok)
            return Outcome::usageError("rip: " + read.error);
    }
    const Outcome database = accurateRipFromArgs(parsed, choice);
    if (!database.ok)
        return database.within("rip: ");
    if (parsed.positional.empty())
        return Outcome::usageError("rip takes cue sheets, image files or (with --recurse) folders");
    if ((parsed.positional.size() > 1 || parsed.flags.count(kRecurseFlag) != 0) &&
        parsed.value("--track") != nullptr)
        return Outcome::usageError("rip: --track takes one cue sheet or image file");
    const Outcome batch = readBatchOptions("rip", parsed, plugIn, options);
    if (!batch.ok)
        return batch;
    const std::string* outputFolderOption = parsed.value("--output-dir");
    outputs.folder = outputFolderOption ? *outputFolderOption : ".";
    const Outcome folder = checkOutputPath(outputs.folder);
    if (!folder.ok)
        return Outcome::refusal("rip: " + folder.error);
    const std::string* nameOption = parsed.value(kNameOption);
    outputs.nameText = nameOption ? *nameOption : "";
    const Outcome names =
        parseNameTemplate(nameOption ? *nameOption : kDefaultNameTemplate, outputs.names);
    if (!names.ok)
        return Outcome::usageError("rip: --name " + outputs.nameText + ": " + names.error);
    return Outcome::success();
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
// cannot be read is said so and left out (counted in `unread`). Fails for a
// worker's sheet that is not the one its parent read.
Outcome openDiscs(const ParsedArgs& parsed, const std::vector<std::string>& paths,
                  const std::vector<std::string>& below, RipRole role, Discs& discs,
                  size_t& unread) {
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
        const Outcome same = checkSameSheet(parsed, path, disc->input);
        if (!same.ok)
            return same;
        // A worker rips one track of a sheet whose notes its parent has shown.
        if (role == RipRole::WholeRun) {
            printSheetNotes(disc->input, opened);
            for (const std::string& warning : sheetTextWarnings(disc->input.sheet))
                printWarning(path + ": " + warning);
        }
        RipProof& proof = disc->proof;
        for (const PlannedTrack& planned : disc->input.plan.tracks)
            disc->audioTracks.push_back(planned.track->number);
        // Looked at for a rip of the whole disc or of track 0 alone.
        const std::string* only = parsed.value("--track");
        if (only == nullptr || *only == "0") {
            const std::string hidden =
                takeHiddenTrack(*disc, parsed.flags.count(kNoHiddenTrackFlag) != 0);
            if (!hidden.empty() && role == RipRole::WholeRun)
                printNote(hidden);
        }
        if (!disc->audioTracks.empty()) {
            proof.firstTrack = disc->audioTracks.front();
            proof.lastTrack = disc->audioTracks.back();
        }
        proof.refuseDifferences = parsed.flags.count(kNoVerifyFlag) == 0;
        if (role == RipRole::WholeRun)
            findLog(path, disc->input, proof);
        else if (!takeParentsLog(parsed, proof))
            return Outcome::usageError("rip: the worker's " + std::string(kLoggedTrackOption) +
                                       " does not parse");
        discs.push_back(std::move(disc));
    }
    return Outcome::success();
}

// The record of each disc's log at its place, when it reads as one of ours.
void readEarlierLogs(Discs& discs) {
    for (const auto& disc : discs) {
        RipLogRecord earlier;
        if (!disc->logPath().empty() && readRipLogRecord(disc->logPath(), earlier).ok)
            disc->earlier = earlier;
    }
}

// The tracks to rip chosen and their outputs checked against each other and
// the inputs. A worker writes no log.
Outcome checkOutputs(const ParsedArgs& parsed, const RipOutputs& outputs, bool overwrite,
                     RipRole role, Discs& discs) {
    if (role == RipRole::WholeRun) {
        placeLogs(outputs, discs);
        readEarlierLogs(discs);
    }
    const Outcome apart = checkOutputsApart(outputs, discs, overwrite);
    if (!apart.ok)
        return apart;
    // A worker looks at its own track's output alone: opening a sibling's
    // would make that sibling's replacing rename fail while it is open.
    const Outcome kept = keepOnlyTrack(parsed, discs.front()->input.plan);
    return kept.ok ? checkOutputsAreNotInputs(outputs, discs) : kept;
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
        if (!disc->proof.log.path.empty() && logGivesValues(disc->proof.log.log, disc->audioTracks))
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
                           const BatchOptions& options, const RipOutputs& outputs,
                           const AccurateRipChoice& choice) {
    std::vector<std::string> lines;
    for (const std::string& program : run.programs) // "NAME VERSION  PATH"
        lines.push_back(program.substr(0, program.find("  ")));
    lines.push_back(run.format);
    lines.insert(lines.end(), run.settings.begin(), run.settings.end());
    lines.push_back("names " + outputs.nameText);
    lines.push_back(std::string("tags ") + tagSetName(options.tags));
    lines.push_back(options.noCover ? "no cover" : "cover " + options.cover);
    lines.push_back(parsed.flags.count(kNoVerifyFlag) != 0 ? "no verify" : "verify");
    lines.push_back(choice.ask ? "AccurateRip " + choice.base : "no AccurateRip");
    return digestOfLines(lines);
}

// Each disc's record for this run, and the discs up to date taken out of
// `discs` (said so, unless --force rips them again). Of a disc to rip, the
// record claims each output that it may write: one that nothing is at yet,
// or the disc's own, or any with --overwrite.
Discs takeUpToDate(const ParsedArgs& parsed, const RipOutputs& outputs, const std::string& settings,
                   bool overwrite, Discs& discs) {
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
        for (RipLogRecord::Output& output : disc->record.outputs)
            output.claimed = overwrite || disc->isOwnOutput(output.name) ||
                             !isFile(joinPath(outputs.folder, output.name));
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
        Outcome written = prepareFoldersBelow(disc->logFolder, disc->logName);
        if (written.ok)
            written = writeRipLogOfBegunRip(disc->logPath(), disc->path, disc->record, true);
        if (!written.ok) {
            printError(disc->path + " was not ripped: its log " + disc->logPath() +
                       " was not written: " + written.error);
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
    std::vector<DiscProof> proofs(discs.size());
    std::vector<bool> asked(discs.size(), false);
    for (size_t i = 0; i < discs.size(); ++i) {
        const Disc& disc = *discs[i];
        const bool anyWritten = std::any_of(disc.ripped.begin(), disc.ripped.end(),
                                            [](const RippedTrack& track) { return track.written; });
        if (!anyWritten && !disc.earlier)
            DeleteFileW(systemPath(disc.logPath()).c_str());
        if (!interrupted()) {
            proofs[i] = proveRippedDisc(*discs[i], choice);
            asked[i] = true;
        }
    }
    // Many logs at once: each waits on its flush alone.
    forEachInParallel(discs.size(), kLogsWrittenAtOnce,
                      [&](size_t i) { writeProvedLog(*discs[i], run, proofs[i]); });
    size_t failed = 0;
    for (size_t i = 0; i < discs.size(); ++i)
        if (asked[i])
            failed += takeProvedLog(*discs[i], proofs[i]) ? 0 : 1;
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

int ripCommand(PlugInLibrary& plugIn, const Args& args, RipRole role) {
    const WallClock clock;
    ParsedArgs parsed;
    BatchOptions options;
    RipOutputs outputs;
    AccurateRipChoice choice;
    DiscShard shard;
    const Outcome read =
        readRipCommandLine(plugIn, args, role, parsed, options, outputs, choice, shard);
    if (!read.ok)
        return exitAfter(read);
    size_t unsearched = 0;
    std::vector<std::string> below;
    std::vector<std::string> paths =
        discsOfArguments("rip", parsed.positional, parsed.flags.count(kRecurseFlag) != 0,
                         outputs.folder, unsearched, &below);
    if (!keepShard(shard, paths, below))
        return unsearched == 0 ? kExitOk : kExitFailed;
    // Several discs: their workers start while the discs are read and
    // checked (a run in which every disc is up to date starts them for
    // nothing, about 0.1 s of it; a single disc's rip waits to know how many
    // tracks it has).
    std::optional<WorkersAhead> ahead;
    if (role == RipRole::WholeRun && options.jobs > 1 && paths.size() > 1)
        ahead.emplace(options.jobs);
    Discs discs;
    size_t unread = 0;
    const Outcome opened = openDiscs(parsed, paths, below, role, discs, unread);
    if (!opened.ok)
        return exitAfter(opened);
    if (discs.empty()) // each said why
        return kExitFailed;
    for (const auto& disc : discs)
        disc->proof.offsetWindows = choice.ask;
    if (role == RipRole::WholeRun)
        for (const auto& disc : discs) {
            Outcome coverNotices;
            coverFor(options, disc->path, &disc->input, coverNotices);
            for (const std::string& warning : coverNotices.warnings)
                printWarning(warning);
        }
    const Outcome checked = checkOutputs(parsed, outputs, options.overwrite, role, discs);
    if (!checked.ok)
        return exitAfter(checked);
    HostSettingsKey settings;
    const Outcome started = startPlugIn(plugIn, settings);
    if (!started.ok)
        return exitAfter(started);
    const bool wholeRun = role == RipRole::WholeRun;
    RipLogRun run;
    Discs upToDate;
    if (wholeRun) {
        run = ripLogRun(plugIn, settings, options);
        upToDate =
            takeUpToDate(parsed, outputs, settingsDigest(run, parsed, options, outputs, choice),
                         options.overwrite, discs);
    }
    if (!discs.empty()) {
        const Outcome ready = prepareOutputFolder(outputs.folder);
        if (!ready.ok)
            return exitAfter(ready);
    }
    size_t failed = unread;
    if (wholeRun && !discs.empty()) {
        writeLogsOfBegunRips(discs, failed);
        printRunHeader(plugIn, discs, outputs, options);
        warnOfUnfitGenres(discs);
    }
    const BatchCount count =
        ripTracks(plugIn, settings.get(), discs, outputs, options, ahead ? &*ahead : nullptr);
    // A worker's parent proves the discs and counts for all its workers.
    if (!wholeRun)
        return count.allDone() ? kExitOk : kExitFailed;
    if (options.tags == TagSet::Id3v2)
        addAlbumGains(discs);
    if (!interrupted())
        readBackOutputs(discs);
    const size_t unproved = proveDiscs(run, discs, choice);
    if (unread > 0)
        printError(std::to_string(unread) + " of " + std::to_string(paths.size()) +
                   " discs could not be read");
    if (count.allDone() && interrupted())
        printError("interrupted: the discs not proved by then keep the log of their begun rip, "
                   "and are ripped again by the next run");
    else if (!count.allDone())
        printError(batchFailureText(count, "tracks"));
    printRunSummary(discs, upToDate.size(), failed, clock);
    const bool allGood =
        count.allDone() && !interrupted() && failed == 0 && unsearched == 0 && unproved == 0;
    return allGood ? kExitOk : kExitFailed;
}

} // namespace

int runRipCommand(PlugInLibrary& plugIn, const Args& args) {
    return ripCommand(plugIn, args, runningAsWorker() ? RipRole::TrackWorker : RipRole::WholeRun);
}
