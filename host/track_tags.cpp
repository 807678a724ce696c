/*
 * Cuts track texts to fit the fixed fields of a TrackTagInfo record and tests whether a genre has
 * an ID3v1 number. makeTrackTagInfo copies bytes as they are, so UTF-8 text must go through
 * utf8ToAnsi beforehand.
 */
#include "track_tags.h"

#include "genre_table.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

void copyField(char (&field)[260], const std::string& ansi) {
    const size_t limit = sizeof field - 1;
    size_t length = 0;
    while (length < ansi.size()) {
        const size_t step = IsDBCSLeadByte(static_cast<BYTE>(ansi[length])) ? 2 : 1;
        // At least one zero byte stays as terminator, and a double-byte character that would cross
        // the limit is left out whole: 129 pairs take 258 bytes, and another would need 260 of the
        // 259 allowed.
        if (length + step > limit || ansi[length] == '\0')
            break;
        length += step;
    }
    if (length > ansi.size())
        length = ansi.size() - 1; // a lead byte without its trail byte at the very end
    std::memcpy(field, ansi.data(), length);
    std::memset(field + length, 0, sizeof field - length);
}

} // namespace

std::string utf8ToAnsi(const std::string& utf8) {
    if (utf8.empty())
        return utf8;
    const int size = static_cast<int>(utf8.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (wide <= 0)
        return utf8;
    std::vector<wchar_t> text(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), wide);
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    // As above, a failed conversion returns the UTF-8 input unchanged; the caller is not told.
    if (bytes <= 0)
        return utf8;
    std::string ansi(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), wide, &ansi[0], bytes, nullptr, nullptr);
    return ansi;
}

TrackTagInfo makeTrackTagInfo(const TrackTexts& texts) {
    TrackTagInfo info{};
    info.recordSize = kTrackTagInfoSize;
    copyField(info.title, texts.title);
    copyField(info.album, texts.album);
    copyField(info.artist, texts.artist);
    copyField(info.genre, texts.genre);
    return info;
}

bool genreFitsTag(const std::string& genre) {
    // An empty genre passes although genreIndex gives kNoGenre for it too.
    return genre.empty() || genreIndex(genre.c_str()) != kNoGenre;
}
