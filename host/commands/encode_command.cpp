// vantrel-host encode IN.wav [OUT.mp3] [--format N | --bitrate K [--mono]]
//                    [--title T] [--artist A] [--album B] [--genre G] [--overwrite]
// vantrel-host encode IN.wav IN.wav ... [--output-dir DIR] [-j N] [options as above]
#include "commands/commands.h"

#include "commands/batch_options.h"
#include "commands/command_line.h"
#include "commands/jobs_option.h"
#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/progress_bar.h"
#include "console/worker_link.h"
#include "files/file_identity.h"
#include "files/output_folder.h"
#include "files/output_name.h"
#include "files/wav_input.h"
#include "naming/file_paths.h"
#include "session/encode_job.h"
#include "session/settings_key.h"
#include "session/track_tags.h"
#include "session/worker_pool.h"

namespace {

// A missing option and one given as empty text come out alike.
std::string optionText(const ParsedArgs& parsed, const char* name) {
    const std::string* value = parsed.value(name);
    return value == nullptr ? std::string() : *value;
}

// One output file per input: without --output-dir the command line names one
// input and perhaps its output; with it, each input's MP3 goes into that
// folder under the input's name.
struct FilePair {
    std::string input;
    std::string output;
};

// Relies on readEncodeCommandLine having checked the positionals: at least one, and no more than
// two without --output-dir. The pairs keep the order of the inputs.
std::vector<FilePair> filePairs(const ParsedArgs& parsed) {
    const std::string* folder = parsed.value("--output-dir");
    const std::vector<std::string>& names = parsed.positional;
    if (folder == nullptr)
        return {{names[0], names.size() == 2 ? names[1] : withExtension(names[0], ".mp3")}};
    std::vector<FilePair> pairs;
    for (const std::string& input : names) {
        const std::string mp3 = withExtension(input, ".mp3");
        // Cutting off the folder part leaves the bare file name, so inputs from several folders
        // land side by side. Two called a.wav would then both become a.mp3, which
        // checkOutputsClash refuses.
        pairs.push_back({input, joinPath(*folder, mp3.substr(folderOf(mp3).size()))});
    }
    return pairs;
}

// Refused when something written would be one of the inputs (under
// whatever name), or two inputs would give the same output.
Outcome checkOutputsClash(const std::vector<FilePair>& pairs) {
    // All inputs are gathered before the first output is checked, because an output may be the
    // file of an input that comes later in the list.
    InputFiles inputs;
    for (const FilePair& pair : pairs)
        inputs.add(pair.input);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string& output = pairs[i].output;
        const Outcome path = checkOutputPath(output);
        if (!path.ok)
            return Outcome::refusal("encode: " + path.error);
        if (const std::string* same = inputs.sameFileAs(output))
            return Outcome::refusal("encode: the output " + output + " is the input " + *same +
                                    " (the same file under another name); name another output "
                                    "file");
        // Looking back at the earlier outputs is enough to compare each two of them once.
        for (size_t j = 0; j < i; ++j)
            if (samePath(pairs[j].output, output))
                return Outcome::refusal("encode: " + pairs[j].input + " and " + pairs[i].input +
                                        " would both be written as " + output);
    }
    return Outcome::success();
}

// What all files of one run share, filled by readEncodeCommandLine: the tags too are the same for
// each file.
struct Encoding {
    BatchOptions options;
    TrackTagInfo tags{};
};

// One file in this process, its warnings said as it is read.
Outcome encodeOne(PlugInLibrary& plugIn, HKEY settings, const FilePair& pair,
                  const Encoding& encoding) {
    EncodeJob job;
    job.outputPath = pair.output;
    job.overwrite = encoding.options.overwrite;
    job.formatIndex = encoding.options.formatIndex;
    job.tags = encoding.tags;
    WavInput wav;
    // An input that cannot be opened ends here, before encodeToFile is given the output path. Its
    // error goes back as it is, while a later one is put after the output's name.
    const Outcome opened = openWavInput(pair.input, wav);
    if (!opened.ok)
        return opened;
    for (const std::string& warning : opened.warnings)
        printWarning(warning + "; encoding what is there");
    job.sources.push_back(wav.source);
    const EncodeOutcome outcome = encodeToFile(plugIn.exports(), settings, job, pair.output);
    if (!outcome.result.ok)
        return outcome.result.within(pair.output + " was not written: ");
    printFileSummary(pair.output, outcome.frames, outcome.bytes, outcome.elapsedSeconds);
    return Outcome::success();
}

// A worker's command for one file: this command with one input and output.
WorkerTask fileTask(const FilePair& pair, const ParsedArgs& parsed, const Encoding& encoding,
                    uint64_t frames) {
    // Two names and no --output-dir: the output already has its folder in it, and the worker's
    // command line then gives a single pair, which it encodes by itself.
    std::vector<std::string> args = {"encode", pair.input, pair.output};
    // The tags travel as the user's own text, for the worker to build its TrackTagInfo from. An
    // option given with an empty value is passed on too, since only its presence is tested.
    for (const std::string& option : kTagOptions)
        if (const std::string* value = parsed.value(option)) {
            args.push_back(option);
            args.push_back(*value);
        }
    return workerTask(pair.output, pair.input, args, encoding.options, frames);
}

// Each input is read once here, so that what cannot be encoded is said at
// once and the progress line knows how much audio there is.
BatchCount encodeInWorkers(const std::vector<FilePair>& pairs, const ParsedArgs& parsed,
                           const Encoding& encoding) {
    BatchCount count;
    count.files = pairs.size();
    std::vector<WorkerTask> tasks;
    for (const FilePair& pair : pairs) {
        WavInput wav;
        const Outcome opened = openWavInput(pair.input, wav);
        if (!opened.ok) {
            printError(opened.error);
            ++count.failed;
            // An unreadable input gets no task but stays in count.files, so the batch cannot end
            // as all done.
            continue;
        }
        tasks.push_back(fileTask(pair, parsed, encoding, totalFrames({wav.source})));
    }
    const BatchCount workers = runInWorkers(tasks, encoding.options.jobs, "files");
    count.done = workers.done;
    // Added and not assigned, since failed already holds the inputs that could not be opened. Of 5
    // files with 1 unreadable, 4 become tasks; if 3 of those succeed, the result is 3 done and 2
    // failed.
    count.failed += workers.failed;
    count.notStarted = workers.notStarted;
    count.interrupted = workers.interrupted;
    return count;
}

// Encodes the files one by one in this process with the one started plug-in. A failed file is
// printed and counted, and the next one still gets its turn.
BatchCount encodeInTurn(PlugInLibrary& plugIn, HKEY settings, const std::vector<FilePair>& pairs,
                        const Encoding& encoding) {
    BatchCount count;
    count.files = pairs.size();
    for (const FilePair& pair : pairs) {
        // Asked between files, so that the counts are settled when the rest is put down as not
        // started.
        if (batchInterrupted(count))
            break;
        const Outcome encoded = encodeOne(plugIn, settings, pair, encoding);
        if (!encoded.ok)
            printError(encoded.error);
        ++(encoded.ok ? count.done : count.failed);
    }
    return count;
}

// The command line read and checked.
Outcome readEncodeCommandLine(PlugInLibrary& plugIn, const Args& args, ParsedArgs& parsed,
                              Encoding& encoding) {
    const Outcome parsedLine = parseBatchCommandLine("encode", args, kTagOptions, parsed);
    if (!parsedLine.ok)
        return parsedLine;
    // Without --output-dir a second name is the output, so a third would have no meaning; with it,
    // each name is an input. This comes before readBatchOptions, which may start the plug-in.
    if (parsed.positional.empty() ||
        (parsed.positional.size() > 2 && parsed.value("--output-dir") == nullptr))
        return Outcome::usageError("encode takes an input WAV file and an output MP3 file, or "
                                   "input WAV files and --output-dir for their MP3s");
    const Outcome batch = readBatchOptions("encode", parsed, plugIn, encoding.options);
    if (!batch.ok)
        return batch;
    encoding.tags =
        makeTrackTagInfo(TrackTexts{optionText(parsed, "--title"), optionText(parsed, "--artist"),
                                    optionText(parsed, "--album"), optionText(parsed, "--genre")});
    // The folder is only checked here; it is prepared in runEncodeCommand, after the clash check
    // has passed.
    if (const std::string* folder = parsed.value("--output-dir")) {
        const Outcome path = checkOutputPath(*folder);
        if (!path.ok)
            return Outcome::refusal("encode: " + path.error);
    }
    return Outcome::success();
}

} // namespace

// Goes from checks to effects: command line, clashes, plug-in and settings key, output folder, and
// only then the encoding. Keep that order, so that a refused command line writes no output. A
// single file reports its own failure, a batch prints a summary and returns kExitFailed.
int runEncodeCommand(PlugInLibrary& plugIn, const Args& args) {
    ParsedArgs parsed;
    Encoding encoding;
    const Outcome read = readEncodeCommandLine(plugIn, args, parsed, encoding);
    if (!read.ok)
        return exitAfter(read);
    const std::vector<FilePair> pairs = filePairs(parsed);
    const Outcome clash = checkOutputsClash(pairs);
    if (!clash.ok)
        return exitAfter(clash);
    // A worker stays quiet, as it gets the same --genre from the process that started it;
    // otherwise the warning would come again for each file.
    if (!runningAsWorker() && !genreFitsTag(optionText(parsed, "--genre")))
        printWarning("the genre '" + optionText(parsed, "--genre") +
                     "' is not in the ID3v1 list; the tag will name no genre");

    HostSettingsKey settings;
    Outcome ready = startPlugIn(plugIn, settings);
    const std::string* folder = parsed.value("--output-dir");
    // Prepared only once the plug-in has started, so a failed start leaves the folder alone.
    if (ready.ok && folder != nullptr)
        ready = prepareOutputFolder(*folder);
    if (!ready.ok)
        return exitAfter(ready);
    // A single pair is encoded in this process whatever -j says. A worker started with one input
    // and one output comes this way too, and so starts no workers of its own.
    if (pairs.size() == 1) {
        const Outcome encoded = encodeOne(plugIn, settings.get(), pairs[0], encoding);
        return encoded.ok ? kExitOk : exitAfter(encoded);
    }
    // With several jobs each worker encodes one file and the plug-in here encodes none; otherwise
    // the files go through it in turn.
    const BatchCount count = encoding.options.jobs > 1
                                 ? encodeInWorkers(pairs, parsed, encoding)
                                 : encodeInTurn(plugIn, settings.get(), pairs, encoding);
    if (count.allDone())
        return kExitOk;
    printError(batchFailureText(count, "files"));
    return kExitFailed;
}
