// How the host speaks to the user: errors and warnings on stderr, prefixed
// with the program's name, and its exit codes. All texts are UTF-8; a console
// gets them through the wide console call (every character shown as it is),
// a file or a pipe in the ANSI code page.
#pragma once

#include "core/outcome.h"

#include <cstdio>
#include <string>

enum ExitCode : int {
    kExitOk = 0,     // everything asked for was done
    kExitFailed = 1, // some file failed (the others were still done)
    kExitUsage = 2,  // the command line was wrong
};

void printError(const std::string& message);
void printWarning(const std::string& message);
void printNote(const std::string& message);
// An outcome's warnings, then its notes.
void printNotices(const Outcome& outcome);

// Prints the error and a pointer to the help; returns kExitUsage.
int usageError(const std::string& message);
// A refusal that needs no pointer to the help (the line says what to do);
// returns kExitUsage.
int refusal(const std::string& message);
// A failed outcome's error printed as its fault asks (as usageError or
// refusal for one of the command line); its exit code.
int exitAfter(const Outcome& failed);

// printf into stdout or stderr, the result taken as UTF-8.
void printOut(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void printTo(std::FILE* stream, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
void writeText(std::FILE* stream, const std::string& utf8);
