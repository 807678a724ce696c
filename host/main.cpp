// vantrel-host: plays the host's part for Vantrel.dll on the command line.
#include "commands/commands.h"

#include "console/console_messages.h"
#include "console/interrupt.h"
#include "console/worker_link.h"
#include "platform/system_path.h"
#include "platform/unicode_text.h"

#include <map>

Outcome startPlugIn(PlugInLibrary& plugIn) {
    return plugIn.initialise();
}

Outcome startPlugIn(PlugInLibrary& plugIn, HostSettingsKey& settings) {
    const Outcome started = startPlugIn(plugIn);
    return started.ok ? settings.open() : started;
}

namespace {

using PlugInCommand = int (*)(PlugInLibrary&, const Args&);
using PlainCommand = int (*)(const Args&);

int infoCommand(PlugInLibrary& plugIn, const Args& args) {
    if (!args.empty())
        return usageError("info takes no arguments");
    return runInfoCommand(plugIn);
}

const std::map<std::string, PlugInCommand> kPlugInCommands = {
    {"info", infoCommand},      {"encode", runEncodeCommand},
    {"rip", runRipCommand},     {"settings", runSettingsCommand},
    {"about", runAboutCommand},
};

const std::map<std::string, PlainCommand> kPlainCommands = {
    {"config", runConfigCommand},
    {"inspect", runInspectCommand},
    {"synth", runSynthCommand},
    {"verify", runVerifyCommand},
};

// The library search without the current folder, for this process and every
// library loaded in it (the plug-in loads BLADEENC.DLL by name): a DLL planted
// in the folder being worked in is never run. The program's own folder, the
// system folders and PATH stay. Naming a folder takes the current one out
// (an empty name does too on Windows, but not under Wine); the program's
// folder is searched first anyway.
void keepCurrentFolderOutOfLibrarySearch() {
    SetDllDirectoryW(widen(hostProgramFolder()).c_str());
}

// One host command, as the command line or a worker's task gives it.
int runCommand(Args args) {
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "help" || command == "--help" || command == "-h" || command == "/?") {
        printUsage(true);
        return kExitOk;
    }
    const auto plain = kPlainCommands.find(command);
    if (plain != kPlainCommands.end())
        return plain->second(args);
    const auto withPlugIn = kPlugInCommands.find(command);
    if (withPlugIn == kPlugInCommands.end())
        return usageError("unknown command '" + command + "'");
    watchForInterrupt();
    // Loaded for this command alone: a worker's next task meets the plug-in
    // and its encoder library as a process of its own would.
    PlugInLibrary plugIn;
    const Outcome loaded = plugIn.load(hostProgramFolder() + "Vantrel.dll");
    if (!loaded.ok)
        return exitAfter(loaded);
    return withPlugIn->second(plugIn, args);
}

// A worker: its parent's tasks, one after another, until it has no more or
// asks its workers to stop. A worker's parent counts a task as done only when
// the worker says so.
int runWorkerTasks() {
    watchForInterrupt();
    Args task;
    while (!interrupted() && readWorkerTask(task)) {
        const int exitCode = runCommand(task);
        if (exitCode == kExitOk)
            reportWorkerSucceeded();
        reportWorkerTaskEnded(exitCode);
    }
    return kExitOk;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    keepCurrentFolderOutOfLibrarySearch();
    if (argc < 2) {
        printUsage(false);
        return kExitUsage;
    }
    Args args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utf8Of(argv[i]));
    bool isWorker = false;
    if (!takeWorkerArguments(args, isWorker))
        return usageError("--worker takes three handles: it reads its commands from stdin");
    return isWorker ? runWorkerTasks() : runCommand(args);
}
