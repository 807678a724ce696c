/*
 * Computes the expected values that tests compare the plug-in's results with. The functions keep
 * no state: each builds its answer from its arguments or from the constant genre list. Genre
 * indexes follow from the order of the names in that list, so inserting or moving one shifts those
 * after it.
 */
#include "support/oracle.h"

#include <algorithm>

namespace oracle {

namespace {

// The genre names by index, written out here as the tag's readers know them.
const char* const kGenreNameList =
    "Blues|Classic Rock|Country|Dance|Disco|Funk|Grunge|Hip-Hop|Jazz|Metal|New Age|Oldies|"
    "Other|Pop|R&B|Rap|Reggae|Rock|Techno|Industrial|Alternative|Ska|Death Metal|Pranks|"
    "Soundtrack|Euro-Techno|Ambient|Trip-Hop|Vocal|Jazz+Funk|Fusion|Trance|Classical|"
    "Instrumental|Acid|House|Game|Sound Clip|Gospel|Noise|AlternRock|Bass|Soul|Punk|Space|"
    "Meditative|Instrumental Pop|Instrumental Rock|Ethnic|Gothic|Darkwave|Techno-Industrial|"
    "Electronic|Pop-Folk|Eurodance|Dream|Southern Rock|Comedy|Cult|Gangsta|Top 40|"
    "Christian Rap|Pop/Funk|Jungle|Native American|Cabaret|New Wave|Psychadelic|Rave|"
    "Showtunes|Trailer|Lo-Fi|Tribal|Acid Punk|Acid Jazz|Polka|Retro|Musical|Rock & Roll|"
    "Hard Rock|Folk|Folk-Rock|National Folk|Swing|Fast Fusion|Bebob|Latin|Revival|Celtic|"
    "Bluegrass|Avantgarde|Gothic Rock|Progressive Rock|Psychedelic Rock|Symphonic Rock|"
    "Slow Rock|Big Band|Chorus|Easy Listening|Acoustic|Humour|Speech|Chanson|Opera|"
    "Chamber Music|Sonata|Symphony|Booty Bass|Primus|Porn Groove|Satire|Slow Jam|Club|Tango|"
    "Samba|Folklore|Ballad|Power Ballad|Rhythmic Soul|Freestyle|Duet|Punk Rock|Drum Solo|"
    "Acapella|Euro-House|Dance Hall";

} // namespace

int16_t monoMix(int16_t left, int16_t right) {
    // Written as a division, so that it does not lean on the shift a product
    // would use.
    const int sum = left + right;
    // Division truncates toward zero, so a negative sum is negated, rounded up and negated back to
    // get the floor: -3 gives -((3 + 1) / 2) = -2, and -4 gives -(5 / 2) = -2.
    const int half = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
    return static_cast<int16_t>(half);
}

std::vector<uint8_t> id3v1Tag(const std::string& title, const std::string& artist,
                              const std::string& album, uint8_t genreByte) {
    // Starts as zeros, which pad short texts and leave bytes 93 to 126, the year and comment,
    // empty.
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 'T';
    bytes[1] = 'A';
    bytes[2] = 'G';
    // A title of 30 bytes or more fills 3 to 32 with no closing zero; the artist follows directly
    // at 33.
    std::copy_n(title.begin(), std::min<size_t>(title.size(), 30), bytes.begin() + 3);
    std::copy_n(artist.begin(), std::min<size_t>(artist.size(), 30), bytes.begin() + 33);
    std::copy_n(album.begin(), std::min<size_t>(album.size(), 30), bytes.begin() + 63);
    bytes[127] = genreByte;
    return bytes;
}

std::vector<std::string> genreNames() {
    std::vector<std::string> names;
    const std::string all = kGenreNameList;
    // The last name has no bar after it: bar becomes the list's size, and the next start, one past
    // that, ends the loop.
    for (size_t start = 0, bar; start <= all.size(); start = bar + 1) {
        bar = all.find('|', start);
        if (bar == std::string::npos)
            bar = all.size();
        names.push_back(all.substr(start, bar - start));
    }
    return names;
}

// The list itself holds "Psychadelic" and "Bebob", so the usual spellings are near misses here. In
// "R\xC9GGAE" the hex escape ends at G; a following letter from A to F would be taken into it.
const std::vector<GenreCase> kGenreCases = {
    {"Blues", 0},
    {"Rock", 17},
    {"rock", 17},
    {"ROCK", 17},
    {"HIP-HOP", 7},
    {"R&B", 14},
    {"Top 40", 60},
    {"Pop/Funk", 62},
    {"Psychadelic", 67},
    {"rOCK & rOLL", 78},
    {"Rock & Roll", 78},
    {"Hard Rock", 79},
    {"Folk", 80},
    {"Psychedelic Rock", 93},
    {"humour", 100},
    {"Acapella", 123},
    {"Dance Hall", 125},
    {"Rock ", kNoGenre},
    {" Rock", kNoGenre},
    {"Roc", kNoGenre},
    {"Psychedelic", kNoGenre},
    {"Bebop", kNoGenre},
    {"Dancehall", kNoGenre},
    {"Alternative Rock", kNoGenre},
    {"Goa", kNoGenre},
    {"Hip Hop", kNoGenre},
    {"R\xC9GGAE", kNoGenre},
    {"", kNoGenre},
};

// Any result outside 1 to 4, 0 included, gets the default text.
const char* encoderFailureText(int32_t result) {
    switch (result) {
    case 1:
        return "Invalid Format";
    case 2:
        return "Invalid Format Parameters";
    case 3:
        return "No more Handles";
    case 4:
        return "Invalid Handle";
    default:
        return "Unknown BladeEnc Error";
    }
}

} // namespace oracle
