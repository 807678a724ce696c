// The IDs of the disc a sheet's image was ripped from, as verify and rip
// both work them out: the table of contents laid out from the sheet and its
// files, completed by the extraction log's where the sheet leaves a data
// track out or cannot tell its length.
#pragma once

#include "files/cue_input.h"
#include "files/extraction_log_input.h"
#include "proof/disc_ids.h"
#include "core/outcome.h"

// The table of contents laid out from the sheet and its files alone (as
// discTocFromSheet lays it out).
Outcome sheetTocOfInput(const CueInput& input, DiscToc& toc);

// Always ok: an ID that cannot be worked out is left unknown, and a note
// says why (so does ids.notes, which the notes include).
Outcome discIdsOfInput(const CueInput& input, const LogInput& log, DiscIds& ids);
