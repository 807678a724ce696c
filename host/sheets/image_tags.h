// What an image file's tags (Vorbis comments, APEv2 items) say of its disc
// and tracks, and how they fill the texts a sheet leaves empty. Names are
// compared without regard to ASCII case. No Windows calls.
//
// The disc: ALBUMARTIST or ALBUM ARTIST (else ARTIST), ALBUM, GENRE, DATE
// (else YEAR), DISCNUMBER (else DISC), and the sheet itself in CUESHEET.
// A file of one track: its TITLE and ARTIST. A disc's tracks: TITLE[n],
// ARTIST[n] or PERFORMER[n], and CUE_TRACKnn_TITLE, CUE_TRACKnn_ARTIST or
// CUE_TRACKnn_PERFORMER (n, nn: the track's number, with or without leading
// zeros). Of a name given twice the first counts.
#pragma once

#include "sheets/cue_sheet.h"
#include "sheets/tag_fields.h"

#include <map>
#include <string>

struct ImageTags {
    std::string albumArtist;
    std::string artist;
    std::string album;
    std::string title;
    std::string genre;
    std::string date;
    std::string disc;
    std::string cueSheet;
    std::map<int, std::string> trackTitles;  // by track number
    std::map<int, std::string> trackArtists; // by track number
};

ImageTags imageTagsOf(const TagFields& fields);

// The disc's texts and the tracks' numbered ones, where the sheet has none.
// The sheet's texts must be UTF-8 (textIsUtf8()), as the tags' are.
void fillDiscTexts(const ImageTags& tags, CueSheet& sheet);
// A track that is a file of its own takes the file's TITLE and ARTIST.
void fillTrackTexts(const ImageTags& tags, CueTrack& track);
