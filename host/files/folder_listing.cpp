/*
 * Turns the system's find data into entries with UTF-8 paths, and answers questions about a single
 * path from its text or its attributes.
 */
#include "files/folder_listing.h"

#include "platform/system_path.h"
#include "platform/unicode_text.h"
#include "platform/windows_error.h"
#include "naming/file_paths.h"

#include <windows.h>

#include <cctype>

Outcome listFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(systemPath(joinPath(folder, "*")).c_str(), &found);
    // No handle exists to close on this path; past it the loop has no early return, so FindClose
    // is reached.
    if (search == INVALID_HANDLE_VALUE)
        return Outcome::failure(windowsErrorText(GetLastError()));
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        FolderEntry entry;
        entry.path = joinPath(folder, utf8Of(name));
        entry.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return Outcome::success();
}

bool hasExtension(const std::string& path, const std::string& extension) {
    // The extension alone does not count: ".log" has no extension ".log". This also keeps the
    // subtraction below from wrapping round.
    if (path.size() <= extension.size())
        return false;
    const size_t start = path.size() - extension.size();
    for (size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[start + i])) !=
            std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so without the first test a
    // missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    // A missing path is neither file nor folder, so this is not the opposite of isFolder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
