#include "files/output_name.h"

#include "platform/system_path.h"
#include "naming/device_names.h"

#include <windows.h>

namespace {

enum class AtName { Nothing, Entry, Folder, FolderLink };

AtName kindOf(DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return AtName::Entry;
    return attributes & FILE_ATTRIBUTE_REPARSE_POINT ? AtName::FolderLink : AtName::Folder;
}

bool notFound(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// What the system shows at `path`. GetFileAttributesW follows links; one
// that leads nowhere answers "not found" on Windows only when nothing is
// there, under Wine with another error, and the folder's listing
// (FindFirstFileW on the name itself) shows it on Windows.
AtName whatIsAt(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return kindOf(attributes);
    const DWORD code = GetLastError();
    // Nothing is at a name the system cannot take (Wine says so of some it
    // then creates, 255 characters long): putting the file there fails with
    // the reason if it must. A pattern would list other files.
    if (code == ERROR_INVALID_NAME || path.find_first_of(L"*?") != std::wstring::npos)
        return AtName::Nothing;
    if (!notFound(code))
        return AtName::Entry; // there, but not to be looked at
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(path.c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        return kindOf(entry.dwFileAttributes);
    }
    return notFound(GetLastError()) ? AtName::Nothing : AtName::Entry;
}

} // namespace

Outcome checkOutputPath(const std::string& outputPath) {
    if (!pathNamesDevice(outputPath))
        return Outcome::success();
    return Outcome::failure("the output " + outputPath +
                            " names a device of Windows, not a file (" + deviceNamesText() +
                            " are devices): choose another name");
}

Outcome checkOutputFree(const std::string& outputPath, bool overwrite) {
    switch (whatIsAt(systemPath(outputPath))) {
    case AtName::Nothing:
        return Outcome::success();
    case AtName::Folder:
        return Outcome::failure("cannot write " + outputPath + ": it is a folder");
    case AtName::FolderLink:
        // Removing or replacing the link can reach its folder (under Wine
        // every call that would do it acts on the folder), so it is left to
        // the user.
        return Outcome::failure(
            "cannot write " + outputPath +
            ": it is a link to a folder, which is left as it is: remove the link to write there");
    case AtName::Entry:
        break;
    }
    if (overwrite)
        return Outcome::success();
    return Outcome::failure(
        outputPath + " already exists and was left as it is: give --overwrite to replace it");
}
