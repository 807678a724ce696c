/*
 * Takes paths apart and joins them as text alone, treating a drive's colon as a boundary just as
 * it does either slash.
 */
#include "naming/file_paths.h"

bool isPathSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isAbsolutePath(const std::string& path) {
    if (!path.empty() && isPathSeparator(path[0]))
        return true;
    // Also true of "c:name", so joinPath never puts a folder before a drive.
    return path.size() >= 2 && path[1] == ':';
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos)
        return path.substr(0, slash + 1);
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || isAbsolutePath(name))
        return name;
    return isPathSeparator(folder.back()) || folder.back() == ':' ? folder + name
                                                                  : folder + "\\" + name;
}

std::string withExtension(const std::string& path, const std::string& extension) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot before the last slash belongs to a folder: "v1.2/disc" becomes "v1.2/disc.mp3" for
    // ".mp3".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}
