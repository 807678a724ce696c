// The table of contents of the disc a cue sheet's image was ripped from,
// laid out from the sheet's files in order: a track starts where its
// INDEX 01 lies after the files before it, moved by the PREGAP and POSTGAP
// silence the files do not hold. Data tracks after the last audio track of
// a disc that starts with audio are an enhanced CD's second session.
#pragma once

#include "sheets/cue_sheet.h"
#include "proof/disc_toc.h"
#include "core/outcome.h"

#include <cstdint>
#include <vector>

// For a file of the sheet whose size is not known (a data track's file that
// is not there).
constexpr uint64_t kUnknownFileSize = UINT64_MAX;

// fileBytes[i]: bytes of image data in sheet.files[i] as for planRip (a
// WAVE file's data chunk), or kUnknownFileSize. A file whose length on the
// disc is not known (its size, or its sector size) leaves the disc after it
// unknown (toc.unknownLengthTrack), and a note says why. Fails where the
// sheet cannot place its tracks on the disc at all; warns of files that end
// in part of a sector.
Outcome discTocFromSheet(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes,
                         DiscToc& toc);
