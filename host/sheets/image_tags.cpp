/*
 * Sorts a file's tag fields into an ImageTags and fills the gaps of a cue sheet from it.
 * imageTagsOf makes one pass for the disc's texts and one for the numbered track texts, each
 * driven by a table of names. fillDiscTexts and fillTrackTexts then copy into the sheet only where
 * a text is empty, so what the sheet says itself wins over the tags.
 */
#include "sheets/image_tags.h"

#include "core/decimal_digits.h"

#include <cctype>
#include <string_view>

namespace {

// The disc's and the file's texts by name; of names for one text, the first
// listed that the tags hold counts.
struct DiscTagName {
    std::string ImageTags::*text;
    const char* name;
};
// Names must be in capitals, as they are compared with upper-cased tag names. Rows for the same
// text stand in order of preference.
constexpr DiscTagName kDiscTagNames[] = {
    {&ImageTags::albumArtist, "ALBUMARTIST"},
    {&ImageTags::albumArtist, "ALBUM ARTIST"},
    {&ImageTags::artist, "ARTIST"},
    {&ImageTags::album, "ALBUM"},
    {&ImageTags::title, "TITLE"},
    {&ImageTags::genre, "GENRE"},
    {&ImageTags::date, "DATE"},
    {&ImageTags::date, "YEAR"},
    {&ImageTags::disc, "DISCNUMBER"},
    {&ImageTags::disc, "DISC"},
    {&ImageTags::cueSheet, "CUESHEET"},
};

// A track's texts: the name inside TITLE[n] or CUE_TRACKnn_TITLE.
struct TrackTagName {
    std::map<int, std::string> ImageTags::*texts;
    const char* name;
};
// Unlike the disc's names, ARTIST and PERFORMER rank equally here: whichever field comes first in
// the tags is kept.
constexpr TrackTagName kTrackTagNames[] = {
    {&ImageTags::trackTitles, "TITLE"},
    {&ImageTags::trackArtists, "ARTIST"},
    {&ImageTags::trackArtists, "PERFORMER"},
};

std::string upper(std::string_view text) {
    std::string result(text);
    // The cast to unsigned char matters for bytes of 0x80 and up, as std::toupper is undefined for
    // negative values other than EOF.
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// An empty text takes the tag's; one already there stays.
void fill(std::string& text, const std::string& tag) {
    if (text.empty())
        text = tag;
}

// A track number of one to three digits, 1 to 99.
bool trackNumber(std::string_view digits, int& number) {
    uint32_t value = 0;
    if (!parseDigits(digits, 3, value) || value < 1 || value > 99)
        return false;
    number = static_cast<int>(value);
    return true;
}

// "TITLE[3]" and "CUE_TRACK03_TITLE" as ("TITLE", 3).
bool splitTrackName(const std::string& name, std::string& base, int& number) {
    const std::string_view text(name);
    // text.back() below needs at least one character.
    if (text.empty())
        return false;
    const size_t open = text.find('[');
    if (open != std::string_view::npos && text.back() == ']') {
        base = std::string(text.substr(0, open));
        // "TITLE[3]" has its bracket at 5 and 8 characters, so one digit is taken from position 6.
        // The length cannot go below 0, because the closing bracket stands after the opening one.
        return trackNumber(text.substr(open + 1, text.size() - open - 2), number);
    }
    constexpr std::string_view prefix = "CUE_TRACK";
    // The search starts after the prefix, or it would find the underscore in "CUE_".
    // "CUE_TRACK03_TITLE" has it at 11, giving "03" and "TITLE".
    const size_t underscore = text.find('_', prefix.size());
    if (text.substr(0, prefix.size()) != prefix || underscore == std::string_view::npos)
        return false;
    base = std::string(text.substr(underscore + 1));
    return trackNumber(text.substr(prefix.size(), underscore - prefix.size()), number);
}

} // namespace

ImageTags imageTagsOf(const TagFields& fields) {
    ImageTags tags;
    // Names are the outer loop, so the table's order decides and not the tags': with YEAR before
    // DATE in the file, DATE still counts. Empty values are passed over, so an empty DATE lets
    // YEAR in.
    for (const DiscTagName& entry : kDiscTagNames)
        for (const TagField& field : fields)
            if (upper(field.name) == entry.name && !field.value.empty() &&
                (tags.*entry.text).empty())
                tags.*entry.text = field.value;
    for (const TagField& field : fields) {
        std::string base;
        int number = 0;
        if (field.value.empty() || !splitTrackName(upper(field.name), base, number))
            continue;
        // The [] makes the map entry and fill sets it at once to a value known not to be empty, so
        // the maps hold no empty texts.
        for (const TrackTagName& entry : kTrackTagNames)
            if (base == entry.name)
                fill((tags.*entry.texts)[number], field.value);
    }
    return tags;
}

void fillDiscTexts(const ImageTags& tags, CueSheet& sheet) {
    fill(sheet.performer, tags.albumArtist.empty() ? tags.artist : tags.albumArtist);
    fill(sheet.title, tags.album);
    fill(sheet.genre, tags.genre);
    fill(sheet.date, tags.date);
    fill(sheet.discNumber, tags.disc);
    // Texts are matched by track number, not by position: a sheet that starts at track 5 takes
    // TITLE[5] first.
    for (CueTrack& track : sheet.tracks) {
        const auto title = tags.trackTitles.find(track.number);
        if (title != tags.trackTitles.end())
            fill(track.title, title->second);
        const auto artist = tags.trackArtists.find(track.number);
        if (artist != tags.trackArtists.end())
            fill(track.performer, artist->second);
    }
}

// Uses the file's plain TITLE and ARTIST, not the numbered texts, whatever the track's number.
void fillTrackTexts(const ImageTags& tags, CueTrack& track) {
    fill(track.title, tags.title);
    fill(track.performer, tags.artist);
}
