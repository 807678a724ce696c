// Where a rip puts what it writes: the output folder and the names below it
// (--name, "07 - Title.mp3" by default), each track's MP3 and each disc's
// log; and, before anything is written, those outputs checked against each
// other, against what is at their names and against the rip's inputs.
#pragma once

#include "commands/rip_disc.h"
#include "core/outcome.h"
#include "naming/name_template.h"
#include "session/track_tags.h"

#include <string>

struct RipOutputs {
    std::string folder;
    std::string nameText; // --name as given, handed on to the workers; "" for the default
    NameTemplate names;
};

// The track's output below the output folder, in folders of its own with a
// template that makes them; and the same joined to the folder.
std::string outputName(const RipOutputs& outputs, const Disc& disc, const PlannedTrack& planned);
std::string outputPath(const RipOutputs& outputs, const Disc& disc, const PlannedTrack& planned);

// "track 3", or "track 3 of Disc 2.cue" in a run of several discs.
std::string trackLabel(const Disc& disc, const PlannedTrack& planned, bool severalDiscs);

// Each disc's log beside its first track (in the output folder, unless the
// names make folders), named for the sheet or image.
void placeLogs(const RipOutputs& outputs, Discs& discs);

// Refused when two outputs of the run (tracks, logs) are one file, or when a
// file is already at a log's name that is not the disc's own rip log (it is
// replaced only with --overwrite).
Outcome checkOutputsApart(const RipOutputs& outputs, const Discs& discs, bool overwrite);

// Refused when an output is one of the files the rip reads: a sheet, or a
// file it names.
Outcome checkOutputsAreNotInputs(const RipOutputs& outputs, const Discs& discs);
