// An APEv2 tag (as WavPack files carry their texts and sheet): a footer of
// 32 bytes at the end of the file, or just before an ID3v1 tag there, that
// gives the size and count of the items before it; each item a name and a
// value. Takes the file's last bytes; every read goes through one
// bounds-checked cursor. No Windows calls.
#pragma once

#include "core/outcome.h"
#include "sheets/tag_fields.h"

#include <cstddef>
#include <cstdint>

struct ApeTag {
    bool found = false;   // a footer where one belongs
    uint32_t version = 0; // 2000, or 1000 for APEv1
    uint64_t offset = 0;  // where the tag (its header, when it has one) begins
    TagFields items;      // the text items; binary ones (cover art) are left out
    // Not 0: the bytes given do not reach back to the tag's start; give the
    // file's last neededBytes and read again.
    uint64_t neededBytes = 0;
};

// tail: the last `size` bytes of a file of fileSize bytes (at least 160 to
// see a footer before an ID3v1 tag). A file without a tag is no failure.
// Fails for a footer whose sizes do not fit the file; warns when the items
// run past the tag (those before are kept) or fewer are there than counted.
Outcome readApeTag(const uint8_t* tail, size_t size, uint64_t fileSize, ApeTag& tag);
