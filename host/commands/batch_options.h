// What encode and rip both take: the format (--format INDEX, or --bitrate
// KBPS [--mono]), -j N, --output-dir DIR and --overwrite; and how both hand
// one file to a worker and count a batch done in turn.
#pragma once

#include "commands/command_line.h"
#include "console/batch_count.h"
#include "session/worker_pool.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct BatchOptions {
    int32_t formatIndex = kDefaultFormatIndex;
    int jobs = 1;
    bool overwrite = false;
};

// `command`'s arguments ("rip", "encode") with the shared options and its
// own `ownValues` (options that take a value) and `ownFlags`; a usage error
// after "command: ".
Outcome parseBatchCommandLine(const std::string& command, const std::vector<std::string>& args,
                              const std::set<std::string>& ownValues, ParsedArgs& parsed,
                              const std::set<std::string>& ownFlags = {});

// The shared options' values (the format looked up in the plug-in's
// catalogue, for which the plug-in is started): a usage error after
// "command: ", or the plug-in's failure to start.
Outcome readBatchOptions(const std::string& command, const ParsedArgs& parsed,
                         PlugInLibrary& plugIn, BatchOptions& options);

// A worker's task: the command `args` for one file, encoded in this run's
// format by the worker itself (-j 1).
WorkerTask workerTask(const std::string& name, const std::string& subject,
                      std::vector<std::string> args, const BatchOptions& options, uint64_t frames);

// Before each file of a batch done one after another: true after Ctrl+C,
// with the files left counted as not started.
bool batchInterrupted(BatchCount& count);
