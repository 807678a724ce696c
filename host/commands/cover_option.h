// --cover FILE and --no-cover for encode and rip: the picture the tracks'
// ID3v2 tags carry.
#pragma once

#include "commands/batch_options.h"
#include "core/outcome.h"
#include "files/cover_picture.h"

#include <string>

// The picture for the files of one input: --cover's; else, for a disc, the
// one beside its sheet (`sheetPath`), else the one its image keeps (`disc`;
// null, and the path "", for encode's WAV files); none with --no-cover. One
// that cannot be used is a warning in `notices`, and none.
CoverPicture coverFor(const BatchOptions& options, const std::string& sheetPath,
                      const CueInput* disc, Outcome& notices);
