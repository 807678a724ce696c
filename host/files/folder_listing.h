// What a folder holds, as the wide calls list it, and the file-name tests
// that pick from it.
#pragma once

#include "core/outcome.h"

#include <string>
#include <vector>

struct FolderEntry {
    std::string path; // the folder's path joined with the name
    bool isFolder = false;
    bool isLink = false; // a reparse point: a link or a junction
};

// Every entry but "." and "..", in the system's order. Fails with the
// system's reason when the folder cannot be listed.
Outcome listFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// The name ends in `extension` (".log"), in any case of ASCII letters. The
// system's pattern "*.log" is no test: it also matches longer extensions
// through their short names.
bool hasExtension(const std::string& path, const std::string& extension);

bool isFolder(const std::string& path);
bool isFile(const std::string& path); // a file, not a folder
