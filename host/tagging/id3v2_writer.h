// The ID3v2.4 tag the host puts before the plug-in's frames, made with
// TagLib: the track's texts whole, in UTF-8.
#pragma once

#include "files/cover_picture.h"
#include "tagging/track_texts.h"

#include <cstdint>
#include <vector>

// TIT2 title, TPE1 artist, TALB album, TPE2 album artist, TDRC date, TCON
// genre, TRCK track n/N, TPOS disc n/N, COMM comment, TSRC ISRC; the empty
// ones left out. APIC: the cover as the front cover, when there is one.
std::vector<uint8_t> id3v2TagBytes(const TrackTexts& texts, const CoverPicture& cover);
