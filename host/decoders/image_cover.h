// The front cover a FLAC or WavPack image keeps: a FLAC file's PICTURE
// block of type 3 (front cover), a WavPack file's "Cover Art (Front)" item.
#pragma once

#include "formats/image_format.h"

#include <cstdint>
#include <string>
#include <vector>

// False when the file keeps none (or cannot be read: the rip says so
// elsewhere); the picture's bytes as kept, unchecked.
bool readImageFrontCover(const std::string& path, ImageFormat format,
                         std::vector<uint8_t>& picture);
