/*
 * Builds the ID3v1 tag in memory from texts copied unconverted and a genre looked up by name.
 */
#include "id3v1_tag.h"

#include "genre_table.h"

#include <cstring>

namespace {

// Writes no terminator or padding; the unused bytes are zero only because buildId3v1Tag clears the
// tag first.
template <size_t N> void fillTextField(char (&field)[N], const char* text) {
    for (size_t i = 0; i < N && text[i] != '\0'; ++i)
        field[i] = text[i];
}

} // namespace

Id3v1Tag buildId3v1Tag(const char* title, const char* artist, const char* album,
                       const char* genre) {
    Id3v1Tag tag;
    std::memset(&tag, 0, sizeof tag);
    std::memcpy(tag.identifier, "TAG", sizeof tag.identifier);
    fillTextField(tag.title, title);
    fillTextField(tag.artist, artist);
    fillTextField(tag.album, album);
    tag.genre = genreIndex(genre);
    return tag;
}
