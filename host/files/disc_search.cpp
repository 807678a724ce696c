/*
 * Finds the discs under a folder in two passes: a recursive walk gathers every cue sheet and image
 * as a candidate, then the search decides which of them are discs. The second pass needs the
 * complete list, since a sheet may name an image that was found before it or lies in another
 * folder. Files and folders are compared by identity, not by path. The identities already met stay
 * with the object from one search to the next, so folders that overlap give each identified disc
 * once.
 */
#include "files/disc_search.h"

#include "files/cue_input.h"
#include "files/folder_listing.h"
#include "decoders/image_input.h"
#include "naming/file_paths.h"

#include <algorithm>

namespace {

bool isImageName(const std::string& path) {
    return hasExtension(path, ".flac") || hasExtension(path, ".wv");
}

std::string nameOf(const std::string& path) {
    return path.substr(folderOf(path).size());
}

// Records the file as well as testing it, so it is asked last, once a candidate is accepted. A
// file that cannot be identified counts as new each time: better listed twice than lost.
bool isNew(const std::string& path, std::set<FileIdentity>& seen) {
    FileIdentity identity;
    return !identifyFile(path, identity) || seen.insert(identity).second;
}

// An image that cannot be opened may keep a sheet or not: said so, and left
// out. One whose sheet is damaged is a disc still, which fails when ripped,
// saying why.
bool keepsSheet(const std::string& image, Outcome& outcome) {
    ImageInput input;
    const Outcome opened = openImageInput(image, input);
    if (!opened.ok) {
        outcome.warnings.push_back(opened.error + "; it is left out");
        return false;
    }
    CueSheet sheet;
    EmbeddedSheetKind kind = EmbeddedSheetKind::None;
    return !imageSheet(input, sheet, kind).ok || kind != EmbeddedSheetKind::None;
}

} // namespace

DiscSearch::DiscSearch(const std::string& outputFolder) {
    // An output folder that does not exist yet cannot be identified, and then no folder is passed
    // over on its account.
    haveOutputFolder_ = !outputFolder.empty() && identifyFile(outputFolder, outputFolder_);
}

Outcome DiscSearch::search(const std::string& folder, std::vector<std::string>& discs,
                           std::vector<std::string>* below) {
    Outcome outcome = Outcome::success();
    std::vector<Found> found;
    walk(folder, "", found, outcome);
    if (!outcome.ok)
        return outcome;
    const std::set<FileIdentity> named = filesNamed(found);
    for (const Found& entry : found) {
        if (!entry.isSheet) {
            FileIdentity identity;
            const bool isNamed = identifyFile(entry.path, identity) && named.count(identity) != 0;
            // Album.cue beside Album.flac is its sheet, even one naming it otherwise.
            if (isNamed || isFile(withExtension(entry.path, ".cue")) ||
                !keepsSheet(entry.path, outcome))
                continue;
        }
        // Images rejected above never reach this, so they are not recorded as found.
        if (!isNew(entry.path, discs_))
            continue;
        discs.push_back(entry.path);
        if (below != nullptr)
            below->push_back(entry.below);
    }
    return outcome;
}

void DiscSearch::walk(const std::string& folder, const std::string& below,
                      std::vector<Found>& found, Outcome& outcome) {
    const bool isBelow = !below.empty();
    FileIdentity identity;
    if (identifyFile(folder, identity)) {
        // Only below the start: an output folder that is itself the one to search is searched.
        // Tested before the insert, so passing it over does not mark it as searched.
        if (isBelow && haveOutputFolder_ && identity == outputFolder_) {
            outcome.notes.push_back("the output folder " + folder + " is not searched for discs");
            return;
        }
        // Recorded before going down into it, which is what ends a loop of links.
        if (!folders_.insert(identity).second) {
            outcome.notes.push_back(folder + " is not searched again: it leads to a folder "
                                             "searched already");
            return;
        }
    }
    std::vector<FolderEntry> entries;
    const Outcome listed = listFolder(folder, entries);
    if (!listed.ok) {
        const std::string error = "the folder " + folder + " cannot be listed: " + listed.error;
        // Replacing the whole outcome loses nothing, as the starting folder is listed before any
        // other.
        if (!isBelow)
            outcome = Outcome::failure(error);
        else
            outcome.warnings.push_back(error + "; what is in it is left out");
        return;
    }
    // Bytewise order, so "Zoo" comes before "abba".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.path < b.path; });
    // Files first, subfolders after: a folder's own discs precede those beneath it. With `below`
    // as "Rock/", the folder Band is walked as "Rock/Band/".
    for (const FolderEntry& entry : entries) {
        const bool isSheet = hasExtension(entry.path, ".cue");
        if (!entry.isFolder && (isSheet || isImageName(entry.path)))
            found.push_back({entry.path, below + nameOf(entry.path), isSheet});
    }
    for (const FolderEntry& entry : entries)
        if (entry.isFolder && !entry.isLink)
            walk(entry.path, below + nameOf(entry.path) + "/", found, outcome);
}

// The files the sheets name, whatever their spelling; a sheet that cannot
// be read names none (ripping it says why).
std::set<FileIdentity> DiscSearch::filesNamed(const std::vector<Found>& found) {
    std::set<FileIdentity> named;
    for (const Found& entry : found) {
        CueSheet sheet;
        std::string bytes;
        if (!entry.isSheet || !readCueSheetFile(entry.path, sheet, bytes).ok)
            continue;
        for (const CueFile& file : sheet.files) {
            FileIdentity identity;
            // A named file that is not there has no identity and is skipped.
            if (identifyFile(sheetFilePath(entry.path, sheet, file), identity))
                named.insert(identity);
        }
    }
    return named;
}
