#include "sheets/track_modes.h"

namespace {

// CDG is audio with 96 bytes of subcode graphics after each sector's 2352;
// the subcode is not taken apart here, so CD+G tracks are skipped like data.
constexpr TrackMode kTrackModes[] = {
    {"AUDIO", kAudioSectorBytes, true}, {"CDG", 2448, false},        {"MODE1/2048", 2048, false},
    {"MODE1/2352", 2352, false},        {"MODE2/2048", 2048, false}, {"MODE2/2324", 2324, false},
    {"MODE2/2336", 2336, false},        {"MODE2/2352", 2352, false}, {"CDI/2336", 2336, false},
    {"CDI/2352", 2352, false},
};

} // namespace

const TrackMode* findTrackMode(std::string_view name) {
    for (const TrackMode& mode : kTrackModes)
        if (name == mode.name)
            return &mode;
    return nullptr;
}
