// A picture an image file keeps of itself (FLAC's PICTURE block): the front
// cover and the like, as a later cover for the MP3s can take it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImagePicture {
    uint32_t type = 0; // as ID3v2's APIC: 3 the front cover, 4 the back, 0 other
    std::string mimeType;
    std::string description; // UTF-8
    std::vector<uint8_t> data;
};
