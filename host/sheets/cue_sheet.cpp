/*
 * Turns the bytes of a cue sheet into a CueSheet, one line at a time. CueParser::run decodes the
 * bytes and hands each line to line(), which goes by the first word to the handlers for FILE,
 * TRACK and INDEX or stores a text itself. The sheet being filled is also the parser's state: its
 * last file and last track are the ones in force, so the order of the lines decides what each
 * belongs to. A handler that returns false has set error_, which run returns as the failure, and
 * the sheet is then left partly filled.
 */
#include "sheets/cue_sheet.h"

#include "core/decimal_digits.h"
#include "sheets/track_modes.h"
#include "cd_audio.h"

#include <cctype>

namespace {

std::string upper(std::string_view text) {
    std::string result(text);
    // toupper is undefined for a negative char, so bytes from 0x80 up go through unsigned char.
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Takes the next blank-separated word off the front of `rest`.
std::string_view nextWord(std::string_view& rest) {
    // Gives an empty word when only blanks are left. From "INDEX 01 00:02:00" it takes "INDEX" and
    // leaves " 01 00:02:00", blank included; the next call trims that.
    rest = trimBlanks(rest);
    size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// A value that may be quoted ("a b") or bare; a bare value runs to the end
// of the line. False for a quote that is never closed.
bool takeValue(std::string_view& rest, std::string& value, bool toEndOfLine) {
    rest = trimBlanks(rest);
    if (!rest.empty() && rest.front() == '"') {
        // There is no escape: the next quote ends the value. From "My Disc" WAVE in a FILE line
        // this takes My Disc and leaves the type for nextWord.
        const size_t close = rest.find('"', 1);
        if (close == std::string_view::npos)
            return false;
        value = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        return true;
    }
    value = std::string(toEndOfLine ? rest : nextWord(rest));
    if (toEndOfLine)
        rest = {};
    return true;
}

// A number over the limit has already been written to `value`, so callers may use it only after
// true.
bool parseNumber(std::string_view digits, uint32_t limit, uint32_t& value) {
    return parseDigits(digits, 6, value) && value <= limit;
}

// mm:ss:ff, where ff counts 1/75 s; minutes may pass 99 in long images.
Outcome parseTime(std::string_view text, uint32_t& sector) {
    // Without a first colon the second is npos too, so one test below covers both.
    const size_t first = text.find(':');
    const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    uint32_t minutes = 0, seconds = 0, frames = 0;
    // Seconds and frames are let through up to 999 here, so that 00:75:00 gets the message about
    // the range and not the one about the form.
    if (second == std::string_view::npos || !parseNumber(text.substr(0, first), 9999, minutes) ||
        !parseNumber(text.substr(first + 1, second - first - 1), 999, seconds) ||
        !parseNumber(text.substr(second + 1), 999, frames))
        return Outcome::failure("the time '" + std::string(text) + "' is not mm:ss:ff");
    if (seconds >= 60 || frames >= kSectorsPerSecond)
        return Outcome::failure("the time '" + std::string(text) +
                                "' is out of range (seconds must be below 60, frames below 75)");
    // 03:25:40 gives (3 * 60 + 25) * 75 + 40 = 15415. The largest time accepted, 9999:59:74, gives
    // 44999999, well within 32 bits.
    sector = (minutes * 60 + seconds) * kSectorsPerSecond + frames;
    return Outcome::success();
}

// Good for one parse: the line count, session and error are not reset by run. It writes straight
// into the caller's sheet, which must outlive it.
class CueParser {
  public:
    explicit CueParser(CueSheet& sheet) : sheet_(sheet) {}

    Outcome run(std::string_view text);

  private:
    bool line(std::string_view text);
    // Returns false so that a handler can record the fault and stop in one statement.
    bool fail(const std::string& why) {
        error_ = "line " + std::to_string(lineNumber_) + ": " + why;
        return false;
    }
    bool file(std::string_view rest);
    bool track(std::string_view rest);
    bool index(std::string_view rest);
    bool finishTrack();
    // An audio track's fault refuses the sheet; a data track's is noted and its line left out.
    bool indexFault(CueTrack& track, const std::string& why);

    CueSheet& sheet_;
    // Counted up before each line is read, blank ones included, so the first line is 1.
    int lineNumber_ = 0;
    int session_ = 0; // the last REM SESSION's number
    std::string error_;
};

Outcome CueParser::run(std::string_view bytes) {
    // Clears what an earlier parse left, since the handlers only append and look at the last
    // entries.
    sheet_ = CueSheet{};
    CueText decoded;
    const Outcome readable = decodeCueText(bytes, decoded);
    if (!readable.ok)
        return readable;
    sheet_.encoding = decoded.encoding;
    // A view into `decoded`, which has to live until the last line is taken.
    std::string_view text = decoded.text;
    while (!text.empty()) {
        ++lineNumber_;
        if (!line(takeLine(text)))
            return Outcome::failure(error_);
    }
    // The last track has no TRACK line after it to set off this check.
    if (!finishTrack())
        return Outcome::failure(error_);
    if (sheet_.tracks.empty())
        return Outcome::failure("the sheet has no TRACK lines");
    return Outcome::success();
}

bool CueParser::line(std::string_view text) {
    std::string_view rest = text;
    const std::string keyword = upper(nextWord(rest));
    // Null until the first TRACK line: that is what sends a TITLE, PERFORMER or REM GENRE to the
    // disc or to the track. It points into the vector, so it must not be used after track() has
    // appended to it.
    CueTrack* current = sheet_.tracks.empty() ? nullptr : &sheet_.tracks.back();
    std::string value;
    if (keyword.empty())
        return true;
    if (keyword == "FILE")
        return file(rest);
    if (keyword == "TRACK")
        return track(rest);
    if (keyword == "INDEX")
        return index(rest);
    if (keyword == "TITLE" || keyword == "PERFORMER") {
        if (!takeValue(rest, value, true))
            return fail("the quote after " + keyword + " is never closed");
        std::string& field = keyword == "TITLE" ? (current ? current->title : sheet_.title)
                                                : (current ? current->performer : sheet_.performer);
        field = value;
        return true;
    }
    if (keyword == "REM") {
        const std::string remark = upper(nextWord(rest));
        if (remark == "GENRE") {
            if (!takeValue(rest, value, true))
                return fail("the quote after REM GENRE is never closed");
            (current ? current->genre : sheet_.genre) = value;
        }
        // The tracks from here on are of this session; a broken number
        // names none.
        uint32_t session = 0;
        // A number that is 0, over 99 or unreadable leaves session_ as it was, so the tracks that
        // follow keep the session named before.
        if (remark == "SESSION" && parseNumber(nextWord(rest), 99, session) && session > 0)
            session_ = static_cast<int>(session);
        // A date or a disc number is the disc's; a broken one names nothing.
        if (current == nullptr && (remark == "DATE" || remark == "DISCNUMBER") &&
            takeValue(rest, value, true))
            (remark == "DATE" ? sheet_.date : sheet_.discNumber) = value;
        return true;
    }
    // A bad gap time does not refuse the sheet, because it moves no boundary within the files;
    // only the first such fault of a track is kept.
    if ((keyword == "PREGAP" || keyword == "POSTGAP") && current != nullptr) {
        uint32_t length = 0;
        const Outcome time = parseTime(nextWord(rest), length);
        if (time.ok)
            (keyword == "PREGAP" ? current->pregap : current->postgap) = length;
        else if (current->gapFault.empty())
            current->gapFault =
                "line " + std::to_string(lineNumber_) + ": " + keyword + ": " + time.error;
        return true;
    }
    // CATALOG, ISRC, FLAGS, SONGWRITER, CDTEXTFILE and the like change no
    // track boundary: they are not needed.
    return true;
}

bool CueParser::file(std::string_view rest) {
    rest = trimBlanks(rest);
    CueFile entry;
    entry.line = lineNumber_;
    if (!rest.empty() && rest.front() == '"') {
        if (!takeValue(rest, entry.name, false))
            return fail("the quote of the FILE name is never closed");
        entry.type = upper(nextWord(rest));
    } else {
        // A bare name may hold blanks: the type is the last word.
        const size_t lastBlank = rest.find_last_of(" \t");
        // FILE my disc.wav WAVE splits at its last blank into "my disc.wav" and "WAVE". As `rest`
        // is trimmed, that blank is never at the end and the type is never empty here.
        if (lastBlank == std::string_view::npos)
            return fail("FILE needs a name and a type, e.g. FILE \"disc.bin\" BINARY");
        entry.name = std::string(trimBlanks(rest.substr(0, lastBlank)));
        entry.type = upper(trimBlanks(rest.substr(lastBlank + 1)));
    }
    // Catches an empty quoted name, and a quoted name with no type after it.
    if (entry.name.empty() || entry.type.empty())
        return fail("FILE needs a name and a type, e.g. FILE \"disc.bin\" BINARY");
    sheet_.files.push_back(entry);
    return true;
}

bool CueParser::track(std::string_view rest) {
    // Checked before anything of this line, as the track before can get no more INDEX lines once a
    // new one begins.
    if (!finishTrack())
        return false;
    if (sheet_.files.empty())
        return fail("TRACK comes before any FILE line");
    uint32_t number = 0;
    const std::string_view numberText = nextWord(rest);
    if (!parseNumber(numberText, 99, number) || number == 0)
        return fail("'" + std::string(numberText) + "' is no track number (1 to 99)");
    // Numbers may start above 1 and leave gaps, but not repeat: 5 after 3 passes, 3 after 3 does
    // not.
    if (!sheet_.tracks.empty() && static_cast<int>(number) <= sheet_.tracks.back().number)
        return fail("track " + std::to_string(number) + " comes after track " +
                    std::to_string(sheet_.tracks.back().number) + ": tracks must be in order");
    CueTrack entry;
    entry.number = static_cast<int>(number);
    entry.mode = upper(nextWord(rest));
    entry.line = lineNumber_;
    entry.fileIndex = sheet_.files.size() - 1;
    entry.session = session_;
    if (entry.mode.empty())
        return fail("TRACK " + std::to_string(number) + " has no mode (AUDIO, MODE1/2352, ...)");
    // A mode not in the table keeps audio false and sectorBytes 0, so the track is treated as
    // data: its index faults are only noted and it needs no INDEX 01.
    if (const TrackMode* mode = findTrackMode(entry.mode)) {
        entry.sectorBytes = mode->sectorBytes;
        entry.audio = mode->audio;
    }
    sheet_.tracks.push_back(entry);
    return true;
}

// Returns true for a data track so that parsing goes on; index() returns this at once and so never
// stores the faulty entry.
bool CueParser::indexFault(CueTrack& track, const std::string& why) {
    if (track.audio)
        return fail(why);
    if (track.ignoredFault.empty())
        track.ignoredFault = "line " + std::to_string(lineNumber_) + ": " + why;
    return true;
}

bool CueParser::index(std::string_view rest) {
    if (sheet_.tracks.empty())
        return fail("INDEX comes before any TRACK line");
    CueTrack& current = sheet_.tracks.back();
    uint32_t number = 0;
    const std::string_view numberText = nextWord(rest);
    if (!parseNumber(numberText, 99, number))
        return indexFault(current,
                          "'" + std::string(numberText) + "' is no index number (0 to 99)");
    CueIndex entry;
    entry.number = static_cast<int>(number);
    // Cannot wrap: a track exists, and track() refuses one before any FILE. The file may differ
    // from the track's own, when a FILE line stands between TRACK and INDEX.
    entry.fileIndex = sheet_.files.size() - 1;
    entry.line = lineNumber_;
    const Outcome time = parseTime(nextWord(rest), entry.sector);
    if (!time.ok)
        return indexFault(current, time.error);
    if (!current.indexes.empty()) {
        const CueIndex& previous = current.indexes.back();
        if (entry.number <= previous.number)
            return indexFault(current, "INDEX " + std::to_string(number) + " of track " +
                                           std::to_string(current.number) + " comes after INDEX " +
                                           std::to_string(previous.number));
        // Positions compare only within one file. INDEX 00 at 04:10:00 of one file and INDEX 01 at
        // 00:00:00 of the next is in order; equal positions in the same file pass too.
        if (entry.fileIndex == previous.fileIndex && entry.sector < previous.sector)
            return indexFault(current, "INDEX " + std::to_string(number) + " of track " +
                                           std::to_string(current.number) +
                                           " lies before its INDEX " +
                                           std::to_string(previous.number));
    }
    current.indexes.push_back(entry);
    return true;
}

bool CueParser::finishTrack() {
    if (sheet_.tracks.empty())
        return true;
    const CueTrack& last = sheet_.tracks.back();
    if (last.audio && last.index(1) == nullptr) {
        // Set without fail(), which would name the line reached by now and not the track's own.
        error_ = "line " + std::to_string(last.line) + ": track " + std::to_string(last.number) +
                 " has no INDEX 01, so where it starts is unknown";
        return false;
    }
    return true;
}

} // namespace

// Null when the track has no such index. The pointer is into `indexes` and holds only until that
// vector changes.
const CueIndex* CueTrack::index(int wanted) const {
    for (const CueIndex& entry : indexes)
        if (entry.number == wanted)
            return &entry;
    return nullptr;
}

Outcome parseCueSheet(std::string_view text, CueSheet& sheet) {
    return CueParser(sheet).run(text);
}
