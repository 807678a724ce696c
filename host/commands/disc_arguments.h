// The discs a rip or verify command line names: each path as given, and with
// --recurse each folder among them standing for the discs in it and beneath
// it (files/disc_search.h), one search for the whole command line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Folders among the arguments stand for every disc in them and beneath.
constexpr char kRecurseFlag[] = "--recurse";

// `command` ("rip") prefixes the errors; `outputFolder` is not searched
// ("" for none). What the search tells is printed; a folder that cannot be
// searched, and one named without --recurse, is said so and counted in
// `failed`. When no disc is left at all, says so (counted too). `below`,
// when given, gets each disc's path below the folder it was found in
// ("Rock/Band/a.cue", DiscSearch), or "" for a disc named itself.
std::vector<std::string> discsOfArguments(const std::string& command,
                                          const std::vector<std::string>& paths, bool recurse,
                                          const std::string& outputFolder, size_t& failed,
                                          std::vector<std::string>* below = nullptr);
