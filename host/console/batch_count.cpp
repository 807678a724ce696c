/*
 * Builds the closing line from the counts, leaving out a part whose count is zero; only the first
 * part carries the total and the noun.
 */
#include "console/batch_count.h"

std::string batchFailureText(const BatchCount& count, const std::string& noun) {
    std::string text = count.interrupted ? "interrupted: " : "";
    const std::string ofAll = " of " + std::to_string(count.files) + " " + noun;
    // The verb follows this count, not the total: "1 of 6 tracks was not started".
    const std::string notStarted =
        (count.notStarted == 1 ? " was" : " were") + std::string(" not started");
    if (count.failed > 0)
        text += std::to_string(count.failed) + ofAll + " failed";
    if (count.failed > 0 && count.notStarted > 0)
        text += " and " + std::to_string(count.notStarted) + notStarted;
    else if (count.notStarted > 0)
        text += std::to_string(count.notStarted) + ofAll + notStarted;
    return text;
}
