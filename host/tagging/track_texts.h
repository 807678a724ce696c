// A track's texts in UTF-8, whole, as the sheet or the command line gives
// them: the plug-in's ID3v1 tag takes the first four in the ANSI code page
// and 30 bytes a field; the host's ID3v2 tag takes them all in full.
#pragma once

#include <string>

struct TrackTexts { // UTF-8
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    std::string albumArtist; // the disc's performer where the track has its own
    std::string date;
    std::string comment;
    std::string isrc;
    int track = 0, trackCount = 0; // 0 where not known
    int disc = 0, discCount = 0;
};
