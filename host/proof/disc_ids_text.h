// A disc's IDs as lines of text, as verify prints them and the rip's log
// keeps them: only the IDs that are known.
#pragma once

#include "proof/disc_ids.h"

#include <string>
#include <vector>

// "003-00000073-00000182-06000003": the audio track count, id1, id2 and the
// FreeDB ID, as the database names its files.
std::string accurateRipIdText(const AccurateRipDiscId& id);

// "AccurateRip ID 003-00000073-00000182-06000003", "FreeDB ID 06000003",
// "MusicBrainz disc ID ...".
std::vector<std::string> discIdLines(const DiscIds& ids);
