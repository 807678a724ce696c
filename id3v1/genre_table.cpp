/*
 * Maps genre names to their ID3v1 numbers by a linear search of one table, ignoring the case of
 * ASCII letters only.
 */
#include "genre_table.h"

// A name's position is the number stored in the tag, so "Rock" is 17; inserting or reordering
// entries would change the meaning of every number after that point. The entries must also number
// exactly kGenreCount: surplus ones do not compile, while absent ones would be null pointers that
// sameName then reads.
const char* const GenreTable[kGenreCount] = {
    // The ID3v1 list.
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    // Winamp's extensions.
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival",
    "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "Acapella",
    "Euro-House", "Dance Hall"};

namespace {

// Folds only A to Z: the platform's case rules would also fold letters of the
// code page's upper half, which must compare as they are.
unsigned char asciiLower(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Both strings must be non-null and NUL-terminated.
bool sameName(const char* text, const char* name) {
    const auto* a = reinterpret_cast<const unsigned char*>(text);
    const auto* b = reinterpret_cast<const unsigned char*>(name);
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (asciiLower(*a) != asciiLower(*b))
            return false;
    // The loop also stops when just one string ends, so both must be at their end: "Rock" agrees
    // with "Rock & Roll" for four letters, yet is a different name.
    return *a == 0 && *b == 0;
}

} // namespace

uint8_t genreIndex(const char* text) {
    // Empty text matches nothing, as no name in the table is empty. The highest index, 125, fits
    // the return type and cannot be mistaken for kNoGenre.
    for (int index = 0; index < kGenreCount; ++index)
        if (sameName(text, GenreTable[index]))
            return static_cast<uint8_t>(index);
    return kNoGenre;
}
