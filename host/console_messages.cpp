/*
 * Prints errors and warnings to stderr and notes to stdout, flushing stdout before an error or
 * warning so that lines already buffered there come out first.
 */
#include "console_messages.h"

#include <cstdio>

void printError(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "vantrel-host: %s\n", message.c_str());
}

void printWarning(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "vantrel-host: warning: %s\n", message.c_str());
}

void printNote(const std::string& message) {
    std::printf("note: %s\n", message.c_str());
}

int usageError(const std::string& message) {
    printError(message);
    std::fprintf(stderr, "Run 'vantrel-host help' for the commands and their options.\n");
    return kExitUsage;
}
