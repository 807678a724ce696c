// vantrel-host: plays the host's part for Vantrel.dll on the command line.
#include "commands.h"

#include "console_messages.h"
#include "interrupt.h"

#include <map>

bool startPlugIn(PlugInLibrary& plugIn) {
    if (plugIn.initialise())
        return true;
    printError(plugIn.error());
    return false;
}

bool startPlugIn(PlugInLibrary& plugIn, HostSettingsKey& settings) {
    if (!startPlugIn(plugIn))
        return false;
    std::string error;
    if (settings.open(error))
        return true;
    printError(error);
    return false;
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
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(false);
        return kExitUsage;
    }
    const std::string command = argv[1];
    const Args args(argv + 2, argv + argc);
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
    PlugInLibrary plugIn;
    if (!plugIn.load(hostProgramFolder() + "Vantrel.dll")) {
        printError(plugIn.error());
        return kExitFailed;
    }
    return withPlugIn->second(plugIn, args);
}
