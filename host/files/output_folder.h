// The folder a command writes its files into (--output-dir), and telling two
// output paths apart.
#pragma once

#include <string>

// The folder, created when missing; false with the reason when it cannot be
// (or is a file).
bool prepareOutputFolder(const std::string& folder, std::string& error);

// True when both paths, made absolute, are spelled alike but for case (as
// Windows compares names): they would name one file.
bool samePath(const std::string& a, const std::string& b);
