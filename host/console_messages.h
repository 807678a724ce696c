// How the host speaks to the user: errors and warnings on stderr, prefixed
// with the program's name, and its exit codes.
#pragma once

#include <string>

enum ExitCode : int {
    kExitOk = 0,     // everything asked for was done
    kExitFailed = 1, // some file failed (the others were still done)
    kExitUsage = 2,  // the command line was wrong
};

void printError(const std::string& message);
void printWarning(const std::string& message);
void printNote(const std::string& message);

// Prints the error and a pointer to the help; returns kExitUsage.
int usageError(const std::string& message);
