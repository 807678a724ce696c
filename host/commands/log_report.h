// How a track's or a range's checksums compare with the extraction log, as
// verify and rip print it under the track.
#pragma once

#include "proof/log_comparison.h"

#include <string>
#include <vector>

// "  log: agrees (3 values)" or a line for each difference, after the log's
// own warnings (named by `what`: "track 2"); true when nothing differs.
bool printLogComparison(const std::string& what, const LogComparison& comparison);

// An image rip's log gives one CRC of the whole range: held against the
// tracks' joined (all of the disc's, in disc order), under "Whole range".
// True when nothing differs or the log gives no such CRC.
bool printRangeComparison(const ExtractionLog& log, const std::vector<TrackChecksums>& tracks);
