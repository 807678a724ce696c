// A cue sheet opened as input for ripping: the sheet read and parsed, each of
// its files found (beside the sheet unless its name is absolute; names in
// any of the sheet's encodings, opened with the wide calls) and measured,
// and the audio split into tracks (see rip_plan.h for which samples go where).
#pragma once

#include "files/pcm_source.h"
#include "sheets/cue_sheet.h"
#include "core/outcome.h"
#include "sheets/rip_plan.h"

#include <string>
#include <vector>

struct CueInput {
    CueSheet sheet;
    std::vector<PcmSource> files; // per sheet file: path, data offset, byte order
    RipPlan plan;
    // Of everything the plan was made from: the sheet's bytes, and for each
    // file read its identity and what was measured of it. Two readings with
    // the same digest give the same plan.
    std::string digest;
};

// Fails, naming the sheet, when it cannot be ripped; warns about the files
// that can be ripped only in part and where the sheet leaves the audio in
// doubt; notes what is not ripped (see planRip).
Outcome openCueInput(const std::string& cuePath, CueInput& input);

// The sheet alone, read and parsed (its files not looked at), with the
// bytes it was read from.
Outcome readCueSheetFile(const std::string& cuePath, CueSheet& sheet, std::string& bytes);

// Where a FILE of the sheet lies: beside the sheet, unless its name is absolute.
std::string sheetFilePath(const std::string& cuePath, const CueSheet& sheet, const CueFile& file);

// What `rip PATH` reads: a FLAC or WavPack file (by its bytes) with the sheet
// it keeps, or one track over it (see imageSheet), noting which; else a cue
// sheet, as openCueInput reads it.
Outcome openRipInput(const std::string& path, CueInput& input);

// A text of the sheet (a title, a FILE name) in UTF-8, as the host keeps texts.
std::string sheetTextInUtf8(const CueSheet& sheet, const std::string& text);

// The audio of one planned track, as runs of the sheet's files.
std::vector<PcmSource> trackSources(const CueInput& input, const PlannedTrack& track);
