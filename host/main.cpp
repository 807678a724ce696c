// vantrel-host: plays the host's part for Vantrel.dll on the command line.
#include "info_command.h"
#include "plugin_library.h"

#include <cstdio>
#include <cstring>

namespace {

void printUsage(FILE* out) {
    std::fputs("Usage: vantrel-host COMMAND [OPTIONS]\n"
               "\n"
               "Commands:\n"
               "  info      show the plug-in's name, file type and its 28 formats\n"
               "  help      show this text\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "help") == 0 || std::strcmp(command, "--help") == 0 ||
        std::strcmp(command, "/?") == 0) {
        printUsage(stdout);
        return 0;
    }
    PlugInLibrary plugIn;
    if (!plugIn.load(hostProgramFolder() + "Vantrel.dll")) {
        std::fprintf(stderr, "vantrel-host: %s\n", plugIn.error().c_str());
        return 1;
    }
    if (std::strcmp(command, "info") == 0)
        return runInfoCommand(plugIn);
    std::fprintf(stderr, "vantrel-host: unknown command '%s'\n\n", command);
    printUsage(stderr);
    return 2;
}
