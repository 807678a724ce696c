/*
 * Works out where each track and log of a rip goes, by filling the name template with the sheet's
 * texts and joining the result to the output folder. placeLogs fills in each disc's log folder and
 * name, so it belongs before the two checks, which pass over a disc whose log path is empty. The
 * checks work out the track paths afresh from the same template, so the outputs and discs must not
 * change between checking and writing. Each check stops at the first clash it finds and returns it
 * as a refusal.
 */
#include "commands/rip_output_plan.h"

#include "commands/sheet_texts.h"
#include "files/file_identity.h"
#include "files/output_folder.h"
#include "files/output_name.h"
#include "naming/file_paths.h"
#include "naming/output_collisions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// REM DATE is a year, or a date that starts with one.
std::string yearOf(const std::string& date) {
    // The length is tested first, so that begin() + 4 stays inside the text. "2004-05-01" gives
    // "2004", while "May 2004" and "199" come back as they are.
    const bool startsWithYear =
        date.size() >= 4 &&
        std::all_of(date.begin(), date.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
    return startsWithYear ? date.substr(0, 4) : date;
}

// The disc field takes the sheet's text whole, so "2/3" goes to the template as "2/3" and not as
// the number 2.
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

// No two tracks of the run to one file.
Outcome checkSharedOutputs(const RipOutputs& outputs, const Discs& discs) {
    // One list for the whole run, so that a track of one disc is also held against the tracks of
    // the others.
    std::vector<PlannedOutput> planned;
    for (const auto& disc : discs)
        for (const PlannedTrack& track : disc->input.plan.tracks)
            planned.push_back(
                {outputPath(outputs, *disc, track), trackLabel(*disc, track, discs.size() > 1)});
    // Logs join the same list: a\disc.cue and b\disc.cue both ask for disc.vantrel.log, and clash
    // when their first tracks share a folder.
    for (const auto& disc : discs)
        if (!disc->logPath().empty())
            planned.push_back({disc->logPath(), "the rip's log of " + disc->path});
    const Outcome distinct = checkOutputsDistinct(planned, outputNameKey);
    return distinct.ok ? distinct : Outcome::refusal("rip: " + distinct.error);
}

// A log already there that is not the disc's own rip log is replaced only
// with --overwrite.
Outcome checkLogsInTheWay(const Discs& discs, bool overwrite) {
    for (const auto& disc : discs) {
        // A disc with an earlier log of its own may replace it without --overwrite, so only the
        // others are checked.
        if (disc->logPath().empty() || disc->earlier)
            continue;
        const Outcome free = checkOutputFree(disc->logPath(), overwrite);
        if (!free.ok)
            return Outcome::refusal("rip: the rip's log of " + disc->path + ": " + free.error);
    }
    return Outcome::success();
}

} // namespace

std::string outputName(const RipOutputs& outputs, const Disc& disc, const PlannedTrack& planned) {
    return expandNameTemplate(outputs.names, nameFieldsOf(disc, *planned.track));
}

std::string outputPath(const RipOutputs& outputs, const Disc& disc, const PlannedTrack& planned) {
    return joinPath(outputs.folder, outputName(outputs, disc, planned));
}

std::string trackLabel(const Disc& disc, const PlannedTrack& planned, bool severalDiscs) {
    return "track " + std::to_string(planned.track->number) +
           (severalDiscs ? " of " + disc.path : "");
}

void placeLogs(const RipOutputs& outputs, Discs& discs) {
    for (const auto& disc : discs) {
        // The first planned track alone decides the folder, even where the template spreads the
        // disc over several. A disc with no planned tracks has its log in the output folder
        // itself.
        const std::vector<PlannedTrack>& tracks = disc->input.plan.tracks;
        const std::string folder =
            tracks.empty() ? "" : folderOf(outputName(outputs, *disc, tracks.front()));
        disc->logFolder = outputs.folder;
        // Joined with no separator between, so the folder has to bring its own trailing one.
        disc->logName = folder + ripLogName(disc->path);
    }
}

Outcome checkOutputsApart(const RipOutputs& outputs, const Discs& discs, bool overwrite) {
    const Outcome shared = checkSharedOutputs(outputs, discs);
    return shared.ok ? checkLogsInTheWay(discs, overwrite) : shared;
}

Outcome checkOutputsAreNotInputs(const RipOutputs& outputs, const Discs& discs) {
    // The inputs of every disc are gathered before any output is compared, since one disc's output
    // may be another disc's sheet or image.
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
            if (const std::string* same = inputs.sameFileAs(output))
                return Outcome::refusal(
                    "rip: " + what + " " + output + " is the input " + *same +
                    " (the same file under another name); rip into another folder with "
                    "--output-dir");
    }
    return Outcome::success();
}
