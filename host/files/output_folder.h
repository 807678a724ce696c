// The folder a command writes its files into (--output-dir) and the folders
// below it that a template of names makes, and telling two output paths
// apart.
#pragma once

#include "core/outcome.h"

#include <string>

// The folder, created when missing; fails when it cannot be (or is a file).
Outcome prepareOutputFolder(const std::string& folder);

// The folders between `folder` (already there) and the file at `relativePath`
// below it, each created when missing (another process may create one at the
// same time); fails when one cannot be (or is a file).
Outcome prepareFoldersBelow(const std::string& folder, const std::string& relativePath);

// The same text for two spellings of one path: made absolute and its case
// folded as Windows folds it in names (a NameKey of output_collisions.h).
std::string outputNameKey(const std::string& path);

// True when both paths, made absolute, are spelled alike but for case (as
// Windows compares names): they would name one file.
bool samePath(const std::string& a, const std::string& b);
