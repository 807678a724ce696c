/*
 * Prints how checksums compare with an extraction log and returns whether they pass; the range
 * form joins the tracks' checksums and goes through the same printer.
 */
#include "commands/log_report.h"

#include "console/console_messages.h"

bool printLogComparison(const std::string& what, const LogComparison& comparison) {
    for (const std::string& warning : comparison.warnings)
        printWarning(what + ": " + warning);
    // With no values compared there is no agreement to report, so this passes after printing the
    // warnings alone.
    if (comparison.valuesCompared == 0)
        return true;
    if (comparison.agrees()) {
        printOut("  log: %s\n", comparisonText(comparison).c_str());
        return true;
    }
    for (const std::string& difference : comparison.differences)
        printOut("  log: differs: %s\n", difference.c_str());
    return false;
}

bool printRangeComparison(const ExtractionLog& log, const std::vector<TrackChecksums>& tracks) {
    if (!log.rangeCrc && !log.rangeCrcWithoutNullSamples)
        return true;
    printOut("Whole range\n");
    return printLogComparison("the whole range", compareRangeWithLog(log, joinedRange(tracks)));
}
