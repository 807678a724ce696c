/*
 * Gathers the texts for one track's tag from the sheet, turning them into UTF-8 on the way, with
 * the track's own performer and genre going before the disc's. The disc number and count are read
 * by discOf for the tag and the warnings alike, so the two agree on what is usable. In both
 * numbers 0 means not known.
 */
#include "commands/sheet_texts.h"

#include "files/cue_input.h"

namespace {

// A count of 1 to 999; 0 for anything else.
int countOf(const std::string& text) {
    // Three digits at most keep stoi from overflowing, and digits alone rule out signs and spaces.
    // "007" gives 7.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(text);
}

// REM DISCNUMBER "2" or "2/3" (as tags write it), and REM TOTALDISCS; the
// number and count, 0 where they are not numbers.
void discOf(const CueSheet& sheet, int& disc, int& count) {
    const std::string& number = sheet.discNumber;
    const size_t slash = number.find('/');
    disc = countOf(number.substr(0, slash));
    // "2/3" gives 2 and 3. A slash rules out TOTALDISCS even with nothing after it, so "2/" has
    // the count 0.
    count = countOf(slash == std::string::npos ? sheet.totalDiscs : number.substr(slash + 1));
}

} // namespace

TrackTexts trackTexts(const CueSheet& sheet, const CueTrack& track) {
    TrackTexts texts;
    texts.title = sheetTextInUtf8(sheet, track.title);
    texts.artist =
        sheetTextInUtf8(sheet, track.performer.empty() ? sheet.performer : track.performer);
    texts.album = sheetTextInUtf8(sheet, sheet.title);
    texts.genre = sheetTextInUtf8(sheet, track.genre.empty() ? sheet.genre : track.genre);
    // Left empty when the track has no performer of its own, as the artist is then the disc's
    // already.
    if (!track.performer.empty() && !sheet.performer.empty())
        texts.albumArtist = sheetTextInUtf8(sheet, sheet.performer);
    texts.date = sheetTextInUtf8(sheet, sheet.date);
    texts.comment = sheetTextInUtf8(sheet, sheet.comment);
    texts.isrc = sheetTextInUtf8(sheet, track.isrc);
    texts.track = track.number;
    texts.trackCount = static_cast<int>(sheet.tracks.size());
    discOf(sheet, texts.disc, texts.discCount);
    return texts;
}

std::vector<std::string> sheetTextWarnings(const CueSheet& sheet) {
    std::vector<std::string> warnings;
    int disc = 0, count = 0;
    discOf(sheet, disc, count);
    const size_t slash = sheet.discNumber.find('/');
    // 0 also stands for a missing number, so the text is tested too: only one that was given and
    // could not be used is warned of.
    if (!sheet.discNumber.empty() && disc == 0)
        warnings.push_back("the disc number \"" + sheetTextInUtf8(sheet, sheet.discNumber) +
                           "\" is no number: the tracks' tags name no disc");
    const std::string countText =
        slash == std::string::npos ? sheet.totalDiscs : sheet.discNumber.substr(slash + 1);
    if (!countText.empty() && count == 0)
        warnings.push_back("the disc count \"" + sheetTextInUtf8(sheet, countText) +
                           "\" is no number: the tracks' tags name none");
    return warnings;
}
