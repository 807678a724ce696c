// The front cover a track's ID3v2 tag carries: a JPEG or PNG file named on
// the command line, or found beside the sheet (cover.*, folder.*, front.*:
// .jpg, .jpeg or .png, in that order), or the one the disc's FLAC or WavPack
// image keeps.
#pragma once

#include "core/outcome.h"
#include "files/cue_input.h"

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

// The front cover of the first of the disc's files that is a FLAC or WavPack
// image keeping one: `found` false when none does, and then no failure; one
// over 16 MB or not a JPEG or PNG fails as above.
Outcome readImageCover(const CueInput& input, CoverPicture& picture, bool& found);
