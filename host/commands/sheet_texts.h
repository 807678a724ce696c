// A track's texts as a sheet (and the image's tags it was filled from)
// gives them, in UTF-8: the artist the track's PERFORMER or the disc's, the
// album artist the disc's where the track has its own, the track's number
// out of the sheet's tracks, the disc's out of TOTALDISCS.
#pragma once

#include "sheets/cue_sheet.h"
#include "tagging/track_texts.h"

#include <string>
#include <vector>

TrackTexts trackTexts(const CueSheet& sheet, const CueTrack& track);

// What the tag leaves out of the sheet's texts and why: a disc number or
// count that is no number.
std::vector<std::string> sheetTextWarnings(const CueSheet& sheet);
