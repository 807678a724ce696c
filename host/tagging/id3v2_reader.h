// An ID3v2 tag (2.2, 2.3 or 2.4) as other programs write it, read by
// TagLib for inspect to show whole: each frame with its text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShownFrame {
    std::string id;   // as ID3v2.4 names it: TagLib names 2.2's frames so too
    std::string text; // UTF-8: the text, values joined by " / "; a picture's type and size
};

// tag: the tag's bytes, its header first. Empty when TagLib finds no tag.
std::vector<ShownFrame> id3v2FramesShown(const std::vector<uint8_t>& tag);
