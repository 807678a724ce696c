// Names and meanings of the plug-in's stream results, for error messages.
#pragma once

#include <cstdint>
#include <string>

// "FileError (the output file could not be created)"; unknown values by number.
std::string describeResult(int32_t result);
