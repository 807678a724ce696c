// The track texts as the plug-in takes them: a TrackTagInfo of 260-byte ANSI
// fields, each NUL-terminated, made from the host's UTF-8 texts.
#pragma once

#include "id3v1_tag.h"
#include "plugin/host_interface.h"
#include "tagging/track_texts.h"

#include <string>

// A genre text the ID3v1 tag can carry: empty, or a name of its list (the
// plug-in stores 255, no genre, for anything else).
bool genreFitsTag(const std::string& genre);

// The texts in the ANSI code page (characters it lacks become '?'), cut to
// 259 bytes at a character boundary (a double-byte character is never
// split), with the genre field present.
TrackTagInfo makeTrackTagInfo(const TrackTexts& texts);

// The tag the plug-in appends for these texts: the last 128 bytes of a
// complete output.
Id3v1Tag tagOf(const TrackTagInfo& info);
