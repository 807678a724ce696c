/*
 * Splits the work on shared options in two: parseBatchCommandLine only sorts the arguments by
 * name, and readBatchOptions then turns the ParsedArgs it filled into numbers and a flag, so it
 * has to run second. The resulting BatchOptions reach workerTask, which writes them back as
 * command-line text for another process. batchInterrupted serves the batches done in this process
 * instead.
 */
#include "commands/batch_options.h"

#include "commands/jobs_option.h"
#include "console/interrupt.h"

Outcome parseBatchCommandLine(const std::string& command, const std::vector<std::string>& args,
                              const std::set<std::string>& ownValues, ParsedArgs& parsed,
                              const std::set<std::string>& ownFlags) {
    std::set<std::string> valueOptions = kFormatOptions;
    valueOptions.insert(kJobsOptions.begin(), kJobsOptions.end());
    valueOptions.insert("--output-dir");
    valueOptions.insert(ownValues.begin(), ownValues.end());
    std::set<std::string> flags = kFormatFlags;
    flags.insert(kOverwriteFlag);
    flags.insert(ownFlags.begin(), ownFlags.end());
    return parseArgs(args, valueOptions, flags, parsed).within(command + ": ");
}

Outcome readBatchOptions(const std::string& command, const ParsedArgs& parsed,
                         PlugInLibrary& plugIn, BatchOptions& options) {
    const Outcome format = formatIndexFromArgs(parsed, plugIn, options.formatIndex);
    if (!format.ok)
        return format.ofCommandLine() ? format.within(command + ": ") : format;
    const Outcome jobs = jobsFromArgs(parsed, options.jobs);
    if (!jobs.ok)
        return jobs.within(command + ": ");
    options.overwrite = parsed.flags.count(kOverwriteFlag) != 0;
    return Outcome::success();
}

WorkerTask workerTask(const std::string& name, const std::string& subject,
                      std::vector<std::string> args, const BatchOptions& options, uint64_t frames) {
    WorkerTask task;
    task.name = name;
    task.subject = subject;
    task.args = std::move(args);
    // The index is passed on, not the user's --bitrate or --mono, so the worker gets the format
    // already chosen here.
    task.args.insert(task.args.end(), {"--format", std::to_string(options.formatIndex), "-j", "1"});
    if (options.overwrite)
        task.args.push_back(kOverwriteFlag);
    task.frames = frames;
    return task;
}

bool batchInterrupted(BatchCount& count) {
    if (!interrupted())
        return false;
    count.interrupted = true;
    // With 10 files, 6 done and 1 failed, 3 are left. The sum holds only between files, when none
    // is under way.
    count.notStarted = count.files - count.done - count.failed;
    return true;
}
