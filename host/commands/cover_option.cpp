#include "commands/cover_option.h"

CoverPicture coverFor(const BatchOptions& options, const std::string& sheetPath, Outcome& notices) {
    CoverPicture picture;
    if (options.noCover)
        return picture;
    const std::string path = !options.cover.empty() ? options.cover
                             : sheetPath.empty()    ? std::string()
                                                    : coverBesideSheet(sheetPath);
    if (path.empty())
        return picture;
    const Outcome read = readCoverPicture(path, picture);
    if (!read.ok) {
        notices.warnings.push_back(read.error + "; the tags go without a cover");
        picture = CoverPicture{};
    }
    return picture;
}
