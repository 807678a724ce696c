// A rip's checksums against what the extraction log beside its image says:
// every value the log gives must be the rip's, and a log that says a track
// was not accurately ripped is worth a warning even when the bytes agree.
#pragma once

#include "proof/extraction_log.h"
#include "proof/track_checksums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LogComparison {
    int valuesCompared = 0;               // 0: the log gives nothing to compare
    std::vector<std::string> differences; // "Copy CRC: the log has 1A2B3C4D, the rip gives ..."
    std::vector<std::string> warnings;    // what the log itself says against the track

    bool agrees() const { return differences.empty(); }
};

// "agrees (3 values)", or the differences joined: "differs: Copy CRC: ...";
// "" when the log gave nothing to compare.
std::string comparisonText(const LogComparison& comparison);

LogComparison compareWithLog(const LoggedTrack& logged, const TrackChecksums& computed);

// The log gives a value that compareWithLog or compareRangeWithLog holds
// against a rip of these tracks (or of the whole range).
bool logGivesValues(const ExtractionLog& log, const std::vector<int>& tracks);

// An image rip's log against the CRCs of the whole range the image holds
// (its tracks' CRCs joined with crc32Combine).
struct RangeCrcs {
    uint32_t copyCrc = 0;
    uint32_t copyCrcWithoutNullSamples = 0;
};
// The whole range's CRCs from its tracks' (in disc order), joined.
RangeCrcs joinedRange(const std::vector<TrackChecksums>& tracks);
LogComparison compareRangeWithLog(const ExtractionLog& log, const RangeCrcs& computed);
