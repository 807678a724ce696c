// vantrel-host rip DISC.cue|IMAGE.flac|IMAGE.wv [--output-dir DIR]
//                 [--format N | --bitrate K [--mono]] [--overwrite] [-j N] [--track N]
#include "commands/commands.h"

#include "commands/batch_options.h"
#include "commands/command_line.h"
#include "commands/jobs_option.h"
#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/progress_bar.h"
#include "console/worker_link.h"
#include "files/cue_input.h"
#include "files/file_identity.h"
#include "files/output_folder.h"
#include "files/output_name.h"
#include "platform/system_path.h"
#include "platform/windows_error.h"
#include "readers/file_paths.h"
#include "readers/safe_file_name.h"
#include "session/encode_job.h"
#include "session/settings_key.h"
#include "session/track_tags.h"
#include "session/worker_pool.h"

#include <cstdlib>

namespace {

// Given to a worker: the digest of the sheet (and of its files) as its parent read it.
constexpr char kSheetDigestOption[] = "--sheet-digest";

TrackTexts trackTexts(const CueSheet& sheet, const CueTrack& track) {
    TrackTexts texts;
    texts.title = sheetTextInUtf8(sheet, track.title);
    texts.artist =
        sheetTextInUtf8(sheet, track.performer.empty() ? sheet.performer : track.performer);
    texts.album = sheetTextInUtf8(sheet, sheet.title);
    texts.genre = sheetTextInUtf8(sheet, track.genre.empty() ? sheet.genre : track.genre);
    return texts;
}

// "07 - Title.mp3", as trackFileName makes it from the sheet's texts.
std::string fileNameOfTrack(const CueInput& input, const PlannedTrack& planned) {
    return trackFileName(planned.track->number, trackTexts(input.sheet, *planned.track).title);
}

// Nothing the rip reads may be one of its outputs: the sheet, and each file
// it names.
bool refuseOutputsThatAreInputs(const std::string& cuePath, const CueInput& input,
                                const std::string& outputFolder) {
    InputFiles inputs;
    inputs.add(cuePath);
    for (const PcmSource& file : input.files)
        inputs.add(file.path);
    for (const PlannedTrack& planned : input.plan.tracks) {
        const std::string output = joinPath(outputFolder, fileNameOfTrack(input, planned));
        if (const std::string* same = inputs.sameFileAs(output)) {
            refusal("rip: track " + std::to_string(planned.track->number) + "'s output " + output +
                    " is the input " + *same +
                    " (the same file under another name); rip into another folder with "
                    "--output-dir");
            return false;
        }
    }
    return true;
}

void printSheetNotes(const CueInput& input, const Outcome& opened) {
    for (const std::string& warning : opened.warnings)
        printWarning(warning);
    for (const std::string& note : opened.notes)
        printNote(note);
    if (input.plan.hiddenPregapFrames > 0)
        printNote("the " + formatDuration(input.plan.hiddenPregapFrames) + " before track " +
                  std::to_string(input.plan.tracks.front().track->number) +
                  " (a hidden pregap) belong to no track and are not ripped");
    for (const PregapAfterData& pregap : input.plan.pregapsAfterData)
        printNote("the " + formatDuration(pregap.frames) + " before track " +
                  std::to_string(pregap.trackNumber) +
                  " (its pregap, after a data track) belong to no track and are not ripped");
}

void warnOfUnfitGenres(const CueInput& input) {
    std::set<std::string> unfitGenres;
    for (const PlannedTrack& planned : input.plan.tracks) {
        const std::string genre = trackTexts(input.sheet, *planned.track).genre;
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
WorkerTask trackTask(const std::string& cuePath, const CueInput& input, const PlannedTrack& planned,
                     const std::string& outputFolder, const BatchOptions& options) {
    const std::string number = std::to_string(planned.track->number);
    return workerTask(joinPath(outputFolder, fileNameOfTrack(input, planned)), "track " + number,
                      {"rip", cuePath, "--track", number, "--output-dir", outputFolder,
                       kSheetDigestOption, input.digest},
                      options, totalFrames(trackSources(input, planned)));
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

// The tracks one after another in this process.
BatchCount ripInTurn(PlugInLibrary& plugIn, HKEY settings, const CueInput& input,
                     const std::string& outputFolder, const BatchOptions& options) {
    BatchCount count;
    count.files = input.plan.tracks.size();
    for (const PlannedTrack& planned : input.plan.tracks) {
        if (batchInterrupted(count))
            break;
        const TrackTexts texts = trackTexts(input.sheet, *planned.track);
        const std::string name = fileNameOfTrack(input, planned);
        EncodeJob job;
        job.outputPath = joinPath(outputFolder, name);
        job.overwrite = options.overwrite;
        job.formatIndex = options.formatIndex;
        job.tags = makeTrackTagInfo(texts);
        job.sources = trackSources(input, planned);
        const EncodeOutcome outcome = encodeToFile(plugIn.exports(), settings, job, name);
        if (outcome.result.ok) {
            printFileSummary(job.outputPath, outcome.frames, outcome.bytes, outcome.elapsedSeconds);
            ++count.done;
        } else {
            printError(job.outputPath + " was not written: " + outcome.result.error);
            ++count.failed;
        }
    }
    return count;
}

// Several tracks at once, each in a worker process of its own; one after
// another in this process otherwise.
BatchCount ripTracks(PlugInLibrary& plugIn, HKEY settings, const std::string& cuePath,
                     const CueInput& input, const std::string& outputFolder,
                     const BatchOptions& options) {
    if (options.jobs > 1 && input.plan.tracks.size() > 1) {
        std::vector<WorkerTask> tasks;
        for (const PlannedTrack& planned : input.plan.tracks)
            tasks.push_back(trackTask(cuePath, input, planned, outputFolder, options));
        return runInWorkers(tasks, options.jobs, "tracks");
    }
    return ripInTurn(plugIn, settings, input, outputFolder, options);
}

// The command line read and checked; kExitOk, or the exit code after the
// error was printed.
int readRipCommandLine(PlugInLibrary& plugIn, const Args& args, ParsedArgs& parsed,
                       BatchOptions& options, std::string& outputFolder) {
    std::set<std::string> ownValues = {"--track"};
    if (runningAsWorker())
        ownValues.insert(kSheetDigestOption);
    int exitCode = parseBatchCommandLine("rip", args, ownValues, parsed);
    if (exitCode != kExitOk)
        return exitCode;
    if (parsed.positional.size() != 1)
        return usageError("rip takes one cue sheet or image file");
    exitCode = readBatchOptions("rip", parsed, plugIn, options);
    if (exitCode != kExitOk)
        return exitCode;
    const std::string* outputFolderOption = parsed.value("--output-dir");
    outputFolder = outputFolderOption ? *outputFolderOption : ".";
    std::string error;
    if (!checkOutputPath(outputFolder, error))
        return refusal("rip: " + error);
    return kExitOk;
}

// The sheet and its files read, the notes on them shown, the tracks to rip
// chosen and their outputs checked against the inputs; kExitOk, or the exit
// code after the error was printed.
int openSheet(const ParsedArgs& parsed, const std::string& cuePath, const std::string& outputFolder,
              CueInput& input) {
    const Outcome opened = openRipInput(cuePath, input);
    if (!opened.ok) {
        printError(opened.error);
        return kExitFailed;
    }
    if (refuseAnotherSheet(parsed, cuePath, input))
        return kExitFailed;
    // A worker rips one track of a sheet whose notes its parent has shown.
    if (!runningAsWorker())
        printSheetNotes(input, opened);
    // A worker looks at its own track's output alone: opening a sibling's
    // would make that sibling's replacing rename fail while it is open.
    std::string error;
    if (!keepOnlyTrack(parsed, input.plan, error))
        return usageError("rip: " + error);
    if (!refuseOutputsThatAreInputs(cuePath, input, outputFolder))
        return kExitUsage;
    return kExitOk;
}

} // namespace

int runRipCommand(PlugInLibrary& plugIn, const Args& args) {
    ParsedArgs parsed;
    BatchOptions options;
    std::string outputFolder;
    int exitCode = readRipCommandLine(plugIn, args, parsed, options, outputFolder);
    if (exitCode != kExitOk)
        return exitCode;
    const std::string& cuePath = parsed.positional[0];
    CueInput input;
    exitCode = openSheet(parsed, cuePath, outputFolder, input);
    if (exitCode != kExitOk)
        return exitCode;

    HostSettingsKey settings;
    if (!startPlugIn(plugIn, settings))
        return kExitFailed;
    std::string error;
    if (!prepareOutputFolder(outputFolder, error)) {
        printError(error);
        return kExitFailed;
    }
    if (!runningAsWorker()) {
        printOut("Ripping %zu tracks of %s at %s into %s\n", input.plan.tracks.size(),
                 cuePath.c_str(), formatName(plugIn.exports(), options.formatIndex).c_str(),
                 outputFolder.c_str());
        warnOfUnfitGenres(input);
    }
    const BatchCount count =
        ripTracks(plugIn, settings.get(), cuePath, input, outputFolder, options);
    if (count.allDone())
        return kExitOk;
    if (!runningAsWorker()) // the parent counts for all its workers
        printError(batchFailureText(count, "tracks"));
    return kExitFailed;
}
