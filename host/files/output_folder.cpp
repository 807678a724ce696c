/*
 * Creates output folders level by level, and reduces output paths to one comparable spelling.
 * prepareFoldersBelow goes from the top down through prepareOutputFolder, so each parent exists
 * before its child. The name key and samePath both rest on `comparable`.
 */
#include "files/output_folder.h"

#include "platform/system_path.h"
#include "platform/unicode_text.h"
#include "platform/windows_error.h"
#include "naming/file_paths.h"

#include <windows.h>

namespace {

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

Outcome prepareOutputFolder(const std::string& folder) {
    if (isFolder(folder))
        return Outcome::success();
    if (GetFileAttributesW(systemPath(folder).c_str()) != INVALID_FILE_ATTRIBUTES)
        return Outcome::failure("the output folder " + folder + " is a file");
    // Makes only the last part of the path: a missing parent fails here.
    if (!CreateDirectoryW(systemPath(folder).c_str(), nullptr)) {
        // Taken at once, since the calls in isFolder can replace the thread's last error.
        const DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS && isFolder(folder))
            return Outcome::success(); // made meanwhile by another of this batch's workers
        return Outcome::failure("cannot create the output folder " + folder + ": " +
                                windowsErrorText(code));
    }
    return Outcome::success();
}

Outcome prepareFoldersBelow(const std::string& folder, const std::string& relativePath) {
    // For "a\b\c.flac" this prepares "a", then "a\b"; what follows the last backslash is the
    // file's name and is not created.
    for (size_t slash = relativePath.find('\\'); slash != std::string::npos;
         slash = relativePath.find('\\', slash + 1)) {
        const Outcome prepared =
            prepareOutputFolder(joinPath(folder, relativePath.substr(0, slash)));
        if (!prepared.ok)
            return prepared;
    }
    return Outcome::success();
}

namespace {

std::wstring comparable(const std::string& path) {
    std::wstring wide = fullPath(systemPath(path));
    // Without an absolute form the path is compared as it was given.
    if (wide.empty())
        wide = systemPath(path);
    if (!wide.empty())
        CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    return wide;
}

} // namespace

std::string outputNameKey(const std::string& path) {
    return utf8Of(comparable(path));
}

bool samePath(const std::string& a, const std::string& b) {
    return comparable(a) == comparable(b);
}
