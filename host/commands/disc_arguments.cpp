/*
 * Turns command-line paths into one list of discs, in the order given. Paths that are no folders
 * pass through unread; folders go through the search when recursion is on. An argument that fails
 * is counted and the rest go on.
 */
#include "commands/disc_arguments.h"

#include "console/console_messages.h"
#include "files/disc_search.h"
#include "files/folder_listing.h"

std::vector<std::string> discsOfArguments(const std::string& command,
                                          const std::vector<std::string>& paths, bool recurse,
                                          const std::string& outputFolder, size_t& failed,
                                          std::vector<std::string>* below) {
    std::vector<std::string> discs;
    std::vector<std::string> searched;
    DiscSearch search(outputFolder);
    for (const std::string& path : paths) {
        if (!isFolder(path)) {
            discs.push_back(path);
            // Keeps below in step with discs, one entry for each disc.
            if (below != nullptr)
                below->push_back("");
            continue;
        }
        if (!recurse) {
            printError(command + ": " + path + " is a folder; " + kRecurseFlag + " takes every " +
                       "disc in it and beneath it");
            ++failed;
            continue;
        }
        const Outcome found = search.search(path, discs, below);
        printNotices(found);
        if (!found.ok) {
            printError(command + ": " + found.error);
            ++failed;
            continue;
        }
        // Only folders searched without error are kept, so one that failed is not reported and
        // counted a second time below.
        searched.push_back(path);
    }
    if (discs.empty() && !searched.empty()) {
        std::string folders;
        // Three folders A, B and C read "A, B or C".
        for (size_t i = 0; i < searched.size(); ++i)
            folders += (i == 0 ? "" : i + 1 == searched.size() ? " or " : ", ") + searched[i];
        printError(command + ": no disc in " + folders +
                   " or beneath: no cue sheet, nor a FLAC or WavPack image that keeps one");
        ++failed;
    }
    return discs;
}
