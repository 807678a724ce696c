// vantrel-host encode IN.wav [OUT.mp3] [--format N | --bitrate K [--mono]]
//                    [--title T] [--artist A] [--album B] [--genre G] [--overwrite]
#include "commands.h"

#include "command_line.h"
#include "console_messages.h"
#include "encode_job.h"
#include "file_identity.h"
#include "file_paths.h"
#include "progress_bar.h"
#include "settings_key.h"
#include "track_tags.h"
#include "wav_input.h"

namespace {

// Gives the empty string for an option that was not given, so a missing option and one given with
// an empty value look the same to the callers.
std::string optionText(const ParsedArgs& parsed, const char* name) {
    const std::string* value = parsed.value(name);
    return value == nullptr ? std::string() : *value;
}

} // namespace

// Works from the cheapest check to the dearest: arguments, format, output path and input header
// are settled before the encoder starts, so a refused command leaves no output behind.
int runEncodeCommand(PlugInLibrary& plugIn, const Args& args) {
    // Copied because the tag options are added to it; the shared format set stays as it is.
    std::set<std::string> valueOptions = kFormatOptions;
    valueOptions.insert(kTagOptions.begin(), kTagOptions.end());
    ParsedArgs parsed;
    std::string error;
    std::set<std::string> flags = kFormatFlags;
    flags.insert(kOverwriteFlag);
    if (!parseArgs(args, valueOptions, flags, parsed, error))
        return usageError("encode: " + error);
    if (parsed.positional.empty() || parsed.positional.size() > 2)
        return usageError("encode takes an input WAV file and an output MP3 file");
    int32_t formatIndex = kDefaultFormatIndex;
    // Needs the plug-in as well as the arguments, so it can fail in two ways: a wrong choice is a
    // usage error, while a plug-in failure ends the command with no further message here.
    const FormatChoice format = formatIndexFromArgs(parsed, plugIn, formatIndex, error);
    if (format == FormatChoice::Wrong)
        return usageError("encode: " + error);
    if (format == FormatChoice::PlugInFailed)
        return kExitFailed;

    const std::string& input = parsed.positional[0];
    // With one name given, the output takes the input's path with the extension .mp3.
    const std::string output =
        parsed.positional.size() == 2 ? parsed.positional[1] : withExtension(input, ".mp3");
    if (!checkOutputPath(output, error))
        return refusal("encode: " + error);
    // Compares the files rather than the spelling of their paths. The finished output replaces
    // whatever has its name, so without this check the source WAV could be lost.
    InputFiles inputs;
    inputs.add(input);
    if (const std::string* same = inputs.sameFileAs(output))
        return refusal("encode: the output " + output + " is the input " + *same +
                       " (the same file under another name); name another output file");
    EncodeJob job;
    job.outputPath = output;
    job.overwrite = parsed.flags.count(kOverwriteFlag) != 0;
    job.formatIndex = formatIndex;
    job.tags =
        makeTrackTagInfo(TrackTexts{optionText(parsed, "--title"), optionText(parsed, "--artist"),
                                    optionText(parsed, "--album"), optionText(parsed, "--genre")});
    // Only a warning: the encode goes on with the other tags.
    if (!genreFitsTag(optionText(parsed, "--genre")))
        printWarning("the genre '" + optionText(parsed, "--genre") +
                     "' is not in the ID3v1 list; the tag will name no genre");
    WavInput wav;
    const Outcome opened = openWavInput(input, wav);
    if (!opened.ok) {
        printError(opened.error);
        return kExitFailed;
    }
    // Warnings come with a successful open, so the job continues with the audio that was found.
    for (const std::string& warning : opened.warnings)
        printWarning(warning + "; encoding what is there");
    job.sources.push_back(wav.source);

    // Declared in this scope so that the key stays open until encodeToFile has returned.
    HostSettingsKey settings;
    if (!startPlugIn(plugIn, settings))
        return kExitFailed;
    const EncodeOutcome outcome = encodeToFile(plugIn.exports(), settings.get(), job, output);
    if (!outcome.ok) {
        printError(output + " was not written: " + outcome.error);
        return kExitFailed;
    }
    printFileSummary(output, outcome.frames, outcome.bytes, outcome.elapsedSeconds);
    return kExitOk;
}
