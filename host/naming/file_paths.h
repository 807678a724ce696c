// Path arithmetic for the host's own paths (Windows and forward slashes both
// accepted, as the system accepts them). No Windows calls.
#pragma once

#include <string>

// Either slash: Windows takes both.
bool isPathSeparator(char c);
bool isAbsolutePath(const std::string& path);
// The folder part with its trailing separator; "" for a bare name.
std::string folderOf(const std::string& path);
// `name` inside `folder`, unless `name` is absolute already.
std::string joinPath(const std::string& folder, const std::string& name);
// The path with its extension (if any) replaced.
std::string withExtension(const std::string& path, const std::string& extension);
