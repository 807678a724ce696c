// The track modes a cue sheet's TRACK line names, and how many bytes one
// sector (1/75 s) of each takes in an image file.
#pragma once

#include "cd_audio.h"

#include <cstdint>
#include <string_view>

struct TrackMode {
    const char* name;     // as written in the sheet, upper case
    uint32_t sectorBytes; // bytes per sector in the image
    bool audio;           // 16-bit stereo PCM, the only mode that is ripped
};

// The mode named `name` (upper case), or nullptr for one this host does not know.
const TrackMode* findTrackMode(std::string_view name);
