// A Vorbis comment (FLAC's VORBIS_COMMENT block): the vendor text and the
// NAME=value fields, all little-endian lengths. Takes the block's bytes; no
// Windows calls.
#pragma once

#include "core/outcome.h"
#include "sheets/tag_fields.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct VorbisComment {
    std::string vendor;
    TagFields fields; // in the file's order; a field without '=' is left out
};

// Fails when the vendor text runs past the block; warns when a field does
// (the fields before it are kept). Bytes after the last field are ignored.
// The texts read as they follow the block's name: "ends inside ...".
Outcome parseVorbisComment(const uint8_t* bytes, size_t size, VorbisComment& comment);
