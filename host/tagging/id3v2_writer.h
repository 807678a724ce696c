// The ID3v2.4 tag the host puts before the plug-in's frames, made with
// TagLib: the track's texts whole, in UTF-8.
#pragma once

#include "core/outcome.h"
#include "files/cover_picture.h"
#include "files/file_identity.h"
#include "platform/owned_handle.h"
#include "tagging/track_texts.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// TXXX frames: a description and its value ("REPLAYGAIN_TRACK_GAIN", "-6.20 dB").
using UserTexts = std::vector<std::pair<std::string, std::string>>;

// TIT2 title, TPE1 artist, TALB album, TPE2 album artist, TDRC date, TCON
// genre, TRCK track n/N, TPOS disc n/N, COMM comment, TSRC ISRC; the empty
// ones left out. APIC: the cover as the front cover, when there is one;
// TXXX: the user texts.
std::vector<uint8_t> id3v2TagBytes(const TrackTexts& texts, const CoverPicture& cover,
                                   const UserTexts& userTexts = {});

// The same user texts put into a finished file's tag (a rip's album gain,
// known once every track is done): its tag rewritten in place, as long as it
// was before (its padding takes the new frames), in the file at `path`
// opened only if it is still `identity`, the file this run put there.
//
// In three steps, so that many files can be done at once with TagLib on one
// thread alone: under Wine, TagLib on several threads of a process at once
// takes a hundred times as long for each tag (0.1 ms alone, 10 to 35 ms each
// on 15 threads), where opening, reading and writing go on side by side.
class UserTextsAddition {
  public:
    // The file opened and its tag read.
    Outcome open(const std::string& path, const FileIdentity& identity);
    // The tag with the texts set (TagLib's part).
    Outcome render(const UserTexts& userTexts);
    // The new tag over the old one, on disk.
    Outcome write();

  private:
    std::string path_;
    OwnedHandle file_;
    std::vector<char> tag_; // as read, then as rendered
};
