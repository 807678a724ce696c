// The front cover a track's ID3v2 tag carries: a JPEG or PNG file named on
// the command line, or found beside the sheet (cover.*, folder.*, front.*:
// .jpg, .jpeg or .png, in that order).
#pragma once

#include "core/outcome.h"

#include <cstdint>
#include <string>
#include <vector>

struct CoverPicture {
    std::string mimeType; // "image/jpeg", "image/png"
    std::vector<uint8_t> bytes;
};

// The first picture file beside the sheet, by the names above; "" for none.
std::string coverBesideSheet(const std::string& sheetPath);

// Reads a picture for the tag. Fails (the caller warns, and the tag goes
// without) for a file that cannot be read, one over 16 MB, or one that is
// not a JPEG or PNG by its first bytes, whatever its name says.
Outcome readCoverPicture(const std::string& path, CoverPicture& picture);
