// The album's ReplayGain, once every track of a rip is done: each disc's
// tracks measured together (in this process or in workers), the album gain
// and peak put into every track file of the disc that was written.
#pragma once

#include "commands/rip_disc.h"

// A disc of which a track was not ripped, not written or written without
// its ReplayGain gets no album values; a file that can no longer take them
// is a warning.
void addAlbumGains(const Discs& discs);
