/*
 * Turns the parsed options into a worker count: -j is looked up before --jobs, and without either
 * the processor count is used, capped at kMostJobs.
 */
#include "commands/jobs_option.h"

#include "console/processor_count.h"

#include <cstdlib>

const std::set<std::string> kJobsOptions = {"-j", "--jobs"};

Outcome jobsFromArgs(const ParsedArgs& parsed, int& jobs) {
    const std::string* text = parsed.value("-j");
    if (text == nullptr)
        text = parsed.value("--jobs");
    if (text == nullptr) {
        jobs = processorsAvailable();
        jobs = jobs > kMostJobs ? kMostJobs : jobs;
        return Outcome::success();
    }
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    // strtol clamps an overflowing number to the limits of long, so the range test catches it;
    // "8x" fails on its leftover x.
    if (text->empty() || *end != '\0' || value < 1 || value > kMostJobs)
        return Outcome::usageError("-j takes how many files to encode at once, from 1 to " +
                                   std::to_string(kMostJobs) + ", not '" + *text + "'");
    jobs = static_cast<int>(value);
    return Outcome::success();
}
