/*
 * Sets a rip's computed checksums against the values a log gives and collects what disagrees. The
 * track and range comparisons pass their values one by one through a shared helper, which counts a
 * value and records a difference, so the count and the list together tell agreement from having
 * nothing to compare. For an image rip, joinedRange has to build the whole range's CRCs from the
 * tracks' before compareRangeWithLog can use them.
 */
#include "proof/log_comparison.h"

#include "proof/crc32.h"
#include "core/hex_text.h"
#include "cd_audio.h"

namespace {

void compare(const char* what, const std::optional<uint32_t>& logged, uint32_t computed,
             LogComparison& comparison) {
    // A value the log leaves out is not counted: it neither agrees nor differs.
    if (!logged)
        return;
    ++comparison.valuesCompared;
    if (*logged != computed)
        comparison.differences.push_back(std::string(what) + ": the log has " + upperHex(*logged) +
                                         ", the rip gives " + upperHex(computed));
}

} // namespace

std::string comparisonText(const LogComparison& comparison) {
    // Has to come before agrees(), which is also true when nothing was compared, since the list of
    // differences is then empty.
    if (comparison.valuesCompared == 0)
        return std::string();
    if (comparison.agrees())
        return "agrees (" + std::to_string(comparison.valuesCompared) +
               (comparison.valuesCompared == 1 ? " value)" : " values)");
    std::string text = "differs: ";
    for (size_t i = 0; i < comparison.differences.size(); ++i)
        text += (i > 0 ? "; " : "") + comparison.differences[i];
    return text;
}

LogComparison compareWithLog(const LoggedTrack& logged, const TrackChecksums& computed) {
    LogComparison comparison;
    compare("Copy CRC", logged.copyCrc, computed.copyCrc, comparison);
    compare("CRC without null samples", logged.copyCrcWithoutNullSamples,
            computed.copyCrcWithoutNullSamples, comparison);
    compare("AccurateRip v1", logged.accurateRipV1, computed.accurateRipV1, comparison);
    compare("AccurateRip v2", logged.accurateRipV2, computed.accurateRipV2, comparison);
    // Goes into the warnings alone, so agrees() can still be true for a track the log calls
    // inaccurate.
    if (logged.accurateRip.verdict == AccurateRipVerdict::NotAccurate)
        comparison.warnings.push_back("the extraction log says it was not accurately ripped (" +
                                      logged.accurateRip.line + ")");
    return comparison;
}

bool logGivesValues(const ExtractionLog& log, const std::vector<int>& tracks) {
    // A range CRC is enough whatever tracks are asked for. An AccurateRip verdict without a
    // checksum does not count as a value.
    if (log.rangeCrc || log.rangeCrcWithoutNullSamples)
        return true;
    for (int number : tracks)
        if (const LoggedTrack* logged = log.track(number))
            if (logged->copyCrc || logged->copyCrcWithoutNullSamples || logged->accurateRipV1 ||
                logged->accurateRipV2)
                return true;
    return false;
}

RangeCrcs joinedRange(const std::vector<TrackChecksums>& tracks) {
    RangeCrcs range;
    for (const TrackChecksums& track : tracks) {
        // Joining needs the byte length of the piece appended, and the two CRCs cover different
        // lengths: every byte of the track for the first, just the bytes left after dropping null
        // samples for the second. The order of the tracks matters, and the zero start stands for
        // an empty range.
        range.copyCrc = crc32Combine(range.copyCrc, track.copyCrc, track.frames * kBytesPerFrame);
        range.copyCrcWithoutNullSamples =
            crc32Combine(range.copyCrcWithoutNullSamples, track.copyCrcWithoutNullSamples,
                         track.bytesWithoutNullSamples);
    }
    return range;
}

LogComparison compareRangeWithLog(const ExtractionLog& log, const RangeCrcs& computed) {
    LogComparison comparison;
    compare("the image's Copy CRC", log.rangeCrc, computed.copyCrc, comparison);
    compare("the image's CRC without null samples", log.rangeCrcWithoutNullSamples,
            computed.copyCrcWithoutNullSamples, comparison);
    return comparison;
}
