#include "files/output_folder.h"

#include "platform/system_path.h"
#include "platform/windows_error.h"

#include <windows.h>

bool prepareOutputFolder(const std::string& folder, std::string& error) {
    const DWORD attributes = GetFileAttributesW(systemPath(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return true;
        error = "the output folder " + folder + " is a file";
        return false;
    }
    if (!CreateDirectoryW(systemPath(folder).c_str(), nullptr)) {
        error =
            "cannot create the output folder " + folder + ": " + windowsErrorText(GetLastError());
        return false;
    }
    return true;
}

namespace {

std::wstring comparable(const std::string& path) {
    std::wstring wide = fullPath(systemPath(path));
    if (wide.empty())
        wide = systemPath(path);
    if (!wide.empty())
        CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    return wide;
}

} // namespace

bool samePath(const std::string& a, const std::string& b) {
    return comparable(a) == comparable(b);
}
