// The name=value fields of a file's tags (FLAC's Vorbis comments, WavPack's
// APEv2 items), as read from the file.
#pragma once

#include <string>
#include <vector>

struct TagField {
    std::string name;  // as written; names are compared without regard to ASCII case
    std::string value; // UTF-8
};

using TagFields = std::vector<TagField>;
