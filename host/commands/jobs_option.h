// -j N (--jobs N): how many files a command encodes at once, each in a worker
// process of its own (worker_pool.h). The default is the number of processors
// the process may use; 1 encodes one file after another in this process.
#pragma once

#include "commands/command_line.h"

#include <set>
#include <string>

extern const std::set<std::string> kJobsOptions; // -j --jobs

// At most this many workers at once (the wait for them takes 64 handles).
constexpr int kMostJobs = 64;

// A usage error for a count that is no number from 1 to kMostJobs.
Outcome jobsFromArgs(const ParsedArgs& parsed, int& jobs);
