// The extraction log beside a cue sheet: the .log of the sheet's own name,
// else the only .log in its folder (rip's own logs left out), read as
// extraction_log.h reads logs, the rip of the disc taken from a file of
// several (log_rips.h).
#pragma once

#include "files/cue_input.h"
#include "proof/extraction_log.h"
#include "core/outcome.h"

#include <string>

// The end of the name of rip's own logs, which are never taken for an
// extraction log: a rip into the sheet's folder leaves one beside it.
constexpr char kRipLogSuffix[] = ".vantrel.log";

struct LogInput {
    std::string path; // empty when there is no log beside the sheet
    ExtractionLog log;
    // Which rip of a file of several: "the 2nd of 3 rips"; empty for one.
    std::string whichRip;
};

// Ok with an empty path when there is no log. Fails, naming the log, for
// one that cannot be read, is no extraction log the reader knows, or holds
// no rip of this disc: the caller says so in a note and goes on without it.
Outcome openLogBeside(const std::string& cuePath, const CueInput& disc, LogInput& input);
