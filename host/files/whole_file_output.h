// A small output made whole in memory (a WAV of synth's, a rip's log) and
// written at once: through a temporary of this run's own beside it, checked
// on disk for its size and put in place only then (temporary_file.h), never
// over anything at the name unless `replace`, never over a folder.
#pragma once

#include "core/outcome.h"

#include <cstdint>
#include <string>
#include <vector>

// Fails, the file not written, on any failure.
Outcome writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool replace);
