/*
 * Walks a folder tree depth first and appends the .cue files it finds to the caller's list. A
 * folder's own sheets come first, sorted, then those of each subfolder in sorted order.
 */
#include "files/sheet_search.h"

#include "files/folder_listing.h"
#include "readers/file_paths.h"

#include <algorithm>

bool cueSheetsBeneath(const std::string& folder, std::vector<std::string>& sheets,
                      std::string& error) {
    // An empty folder stays empty: a backslash alone would mean the root of the current drive.
    const std::string start =
        folder.empty() || isPathSeparator(folder.back()) ? folder : folder + "\\";
    std::vector<FolderEntry> entries;
    if (!listFolder(start, entries, error)) {
        error = "the folder " + folder + " cannot be listed: " + error;
        return false;
    }
    std::vector<std::string> here, beneath;
    for (const FolderEntry& entry : entries) {
        if (!entry.isFolder && hasExtension(entry.path, ".cue"))
            here.push_back(entry.path);
        else if (entry.isFolder && !entry.isLink)
            beneath.push_back(entry.path);
    }
    std::sort(here.begin(), here.end());
    std::sort(beneath.begin(), beneath.end());
    sheets.insert(sheets.end(), here.begin(), here.end());
    for (const std::string& sub : beneath) {
        // Keeps a subfolder's failure out of the caller's error text.
        std::string ignored;
        cueSheetsBeneath(sub, sheets, ignored);
    }
    return true;
}
