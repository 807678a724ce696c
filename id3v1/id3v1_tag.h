// The 128-byte ID3v1 tag that ends every output file.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct Id3v1Tag {
    char identifier[3]; // "TAG", no terminator
    char title[30];
    char artist[30];
    char album[30];
    char year[4];     // always zero bytes
    char comment[30]; // always zero bytes
    uint8_t genre;    // GenreTable index, or kNoGenre
};
#pragma pack(pop)

static_assert(sizeof(Id3v1Tag) == 128, "an ID3v1 tag is 128 bytes");
static_assert(offsetof(Id3v1Tag, artist) == 33, "Id3v1Tag.artist at 33");
static_assert(offsetof(Id3v1Tag, genre) == 127, "Id3v1Tag.genre at 127");

// Texts are NUL-terminated; each is cut at 30 bytes (then without terminator)
// and copied byte for byte, the rest of its field zero.
Id3v1Tag buildId3v1Tag(const char* title, const char* artist, const char* album, const char* genre);
