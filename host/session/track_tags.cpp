/*
 * Converts the host's texts into the plug-in's fixed-size ANSI record, and builds from such a
 * record the ID3v1 tag expected at the end of the output. Both the record and the genre check
 * convert to ANSI first, so they work on the same bytes.
 */
#include "session/track_tags.h"

#include "platform/unicode_text.h"
#include "genre_table.h"

#include <windows.h>

#include <cstring>

namespace {

void copyField(char (&field)[260], const std::string& ansi) {
    const size_t limit = sizeof field - 1;
    size_t length = 0;
    // Advances by whole characters: after 258 single bytes, a double-byte character would reach
    // 260, past the limit of 259, so the copy stops at 258. An embedded NUL ends the text too.
    while (length < ansi.size()) {
        const size_t step = IsDBCSLeadByte(static_cast<BYTE>(ansi[length])) ? 2 : 1;
        if (length + step > limit || ansi[length] == '\0')
            break;
        length += step;
    }
    if (length > ansi.size())
        length = ansi.size() - 1; // a lead byte without its trail byte at the very end
    std::memcpy(field, ansi.data(), length);
    // At least one byte is left to clear, which is the terminating NUL.
    std::memset(field + length, 0, sizeof field - length);
}

} // namespace

TrackTagInfo makeTrackTagInfo(const TrackTexts& texts) {
    TrackTagInfo info{};
    info.recordSize = kTrackTagInfoSize;
    copyField(info.title, utf8ToAnsi(texts.title));
    copyField(info.album, utf8ToAnsi(texts.album));
    copyField(info.artist, utf8ToAnsi(texts.artist));
    copyField(info.genre, utf8ToAnsi(texts.genre));
    return info;
}

bool genreFitsTag(const std::string& genre) {
    return genre.empty() || genreIndex(utf8ToAnsi(genre).c_str()) != kNoGenre;
}

Id3v1Tag tagOf(const TrackTagInfo& info) {
    // In a record of the shorter size the genre field is not present, so it must not be read.
    const bool withGenre = info.recordSize != kTrackTagInfoSizeWithoutGenre;
    return buildId3v1Tag(info.title, info.artist, info.album, withGenre ? info.genre : "");
}
