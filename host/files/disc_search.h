// The discs in folders and every folder beneath them (--recurse of rip and
// verify): each cue sheet, and each FLAC or WavPack image that keeps a sheet
// of its own unless a cue sheet is there for it (one that names it, or one
// of its name beside it: Album.cue beside Album.flac), so that a sheet and
// the image it names are one disc. In name order folder by folder, so that
// a run's order is the same each time.
//
// A disc is found once however many ways lead to it: a folder or file
// reached again (through a link on the Linux side, which Wine shows as a
// plain folder, or a hard link) is passed over, so a link back up cannot
// make the search go round; links of Windows' own (reparse points) are not
// followed. The output folder is not searched: what is in it is the run's
// own. Nothing found is ever opened for more than
// its first bytes and its tags.
#pragma once

#include "files/file_identity.h"
#include "core/outcome.h"

#include <set>
#include <string>
#include <vector>

class DiscSearch {
  public:
    // `outputFolder`: not searched when it lies below a folder searched; ""
    // for none.
    explicit DiscSearch(const std::string& outputFolder);

    // The discs in `folder` and beneath it, after those found before. Fails
    // when `folder` cannot be listed; warns of a folder beneath it that
    // cannot be, and of an image that cannot be read to see whether it
    // keeps a sheet (both are left out); notes the folders passed over.
    // `below`, when given, gets each disc's path below `folder` alongside,
    // its folders split by '/' as the names were found ("Rock/Band/a.cue").
    Outcome search(const std::string& folder, std::vector<std::string>& discs,
                   std::vector<std::string>* below = nullptr);

  private:
    struct Found {
        std::string path;
        std::string below; // below the folder searched
        bool isSheet = false;
    };
    // `below`: where `folder` lies below the folder searched ("" for that one).
    void walk(const std::string& folder, const std::string& below, std::vector<Found>& found,
              Outcome& outcome);
    static std::set<FileIdentity> filesNamed(const std::vector<Found>& found);

    bool haveOutputFolder_ = false;
    FileIdentity outputFolder_;
    std::set<FileIdentity> folders_; // searched already
    std::set<FileIdentity> discs_;   // found already
};
