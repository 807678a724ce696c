// What is at an output's name before anything is written there. A device of
// Windows is never an output. Whatever the system shows at the name is an
// existing output: a file, a link to one, and a link that leads nowhere too
// (a dangling link, a junction whose folder is gone), which only --overwrite
// replaces; a folder, and a link to one, are never replaced.
#pragma once

#include "core/outcome.h"

#include <string>

// Fails for a path Windows opens as a device.
Outcome checkOutputPath(const std::string& outputPath);

// Fails when a folder or a link to one is at the output's name, or (unless
// `overwrite`) anything else.
Outcome checkOutputFree(const std::string& outputPath, bool overwrite);
