// Before a batch writes anything, each of its outputs is known: two tracks
// whose names map to one file would have the second replace the first (with
// --overwrite) or fail on it. No Windows calls.
#pragma once

#include "core/outcome.h"

#include <string>
#include <vector>

struct PlannedOutput {
    std::string path;   // as it will be opened (UTF-8)
    std::string writer; // who writes it, for the error: "track 3 of Disc 2.cue"
};

// How Windows tells names apart: the key of a path is the same for two
// spellings of one file name. The host passes the system's own folding of
// case; the default folds ASCII letters only.
using NameKey = std::string (*)(const std::string& path);
// Separators either way and doubled, "." parts, and the case of A to Z.
std::string asciiNameKey(const std::string& path);

// Fails, naming both writers and the file, for the first two outputs that
// are one file.
Outcome checkOutputsDistinct(const std::vector<PlannedOutput>& outputs, NameKey key = asciiNameKey);
