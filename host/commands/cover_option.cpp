/*
 * Picks at most one cover: an explicit file wins over one beside the sheet, and the disc's image
 * is asked only when neither gives a path.
 */
#include "commands/cover_option.h"

CoverPicture coverFor(const BatchOptions& options, const std::string& sheetPath,
                      const CueInput* disc, Outcome& notices) {
    CoverPicture picture;
    if (options.noCover)
        return picture;
    const std::string path = !options.cover.empty() ? options.cover
                             : sheetPath.empty()    ? std::string()
                                                    : coverBesideSheet(sheetPath);
    // A path counts as found before it is read, so a failed read there becomes a warning and not
    // silence.
    bool found = !path.empty();
    const Outcome read = found  ? readCoverPicture(path, picture)
                         : disc ? readImageCover(*disc, picture, found)
                                : Outcome::success();
    if (!found)
        return picture;
    if (!read.ok) {
        notices.warnings.push_back(read.error + "; the tags go without a cover");
        picture = CoverPicture{};
    }
    return picture;
}
