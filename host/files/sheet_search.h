// The cue sheets in a folder and every folder beneath it (--recurse), in
// name order folder by folder, so that a run's order is the same each time.
// Links to folders are not followed: a link back up cannot make it go round.
#pragma once

#include <string>
#include <vector>

// False with `error` when `folder` cannot be listed; folders beneath it that
// cannot be listed are left out.
bool cueSheetsBeneath(const std::string& folder, std::vector<std::string>& sheets,
                      std::string& error);
