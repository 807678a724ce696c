/*
 * Turns the text of CD extraction logs into ExtractionLog records: per-track and whole-range CRCs,
 * AccurateRip results and the disc's table of contents. readExtractionLogs decodes and folds the
 * bytes, gives a whipper log to its own reader, and otherwise splits the text with ripsOf and
 * feeds each rip's lines to a fresh LogParser. The parser is a line-driven state machine: section_
 * says how the next line is to be read, headings change it, and the fields gather what can only be
 * judged at the end. finish() must therefore run after the last line, since it settles which CRC
 * is which, builds the table of contents and chooses the log's form. The line views point into the
 * folded text, which has to outlive the parsing.
 */
#include "proof/extraction_log.h"

#include "core/decimal_digits.h"
#include "core/hex_text.h"
#include "proof/log_phrase_set.h"
#include "proof/whipper_log.h"

#include <algorithm>
#include <map>

namespace ph = eac_phrase;

namespace {

// The prefix test with equal lengths makes this a whole match, so a key such as "CRC32 hash" does
// not also accept "CRC32 hash (skip zero)".
bool sameWords(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithWords(a, b);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Decimal digits, at most nine of them, and nothing else.
bool parseCount(std::string_view text, uint32_t& value) {
    // Nine digits give at most 999,999,999, which fits both uint32_t and int, so adding 1 to a
    // sector or casting a track number cannot overflow.
    return parseDigits(text, 9, value);
}

// "Key   : value" as the logs' settings and signatures are written.
bool keyValue(std::string_view line, std::string_view key, std::string_view& value) {
    // Only the first colon separates key from value, so a value may hold colons of its own.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !sameWords(trimBlanks(line.substr(0, colon)), key))
        return false;
    value = trimBlanks(line.substr(colon + 1));
    return true;
}

// Where `words` stand in `line`, in any case; npos where they do not.
size_t findWords(std::string_view line, std::string_view words) {
    // The bound adds to i rather than subtracting from line.size(), which would wrap around for
    // words longer than the line.
    for (size_t i = 0; i + words.size() <= line.size(); ++i)
        if (startsWithWords(line.substr(i), words))
            return i;
    return std::string_view::npos;
}

// The hex number in the first brackets after `from`.
bool bracketedHex(std::string_view line, size_t from, uint32_t& value) {
    // A failed search can be passed straight in: npos as `from` carries through open and close to
    // a false result, and substr is never reached.
    const size_t open = from == std::string_view::npos ? from : line.find('[', from);
    const size_t close = open == std::string_view::npos ? open : line.find(']', open);
    return close != std::string_view::npos &&
           parseHex(trimBlanks(line.substr(open + 1, close - open - 1)), value);
}

// A CRC known by its shape alone: "<words> CRC 1A2B3C4D", the line's end.
bool crcByShape(std::string_view line, uint32_t& value) {
    // The shortest match is "CRC", one blank and eight digits: 12 characters. The check also keeps
    // the subtractions of 8 below from wrapping.
    if (line.size() < 12)
        return false;
    const std::string_view hex = line.substr(line.size() - 8);
    std::string_view before = line.substr(0, line.size() - 8);
    // Without a blank here, the last eight digits of a longer number would pass for a CRC.
    if (before.empty() || !isBlank(before.back()))
        return false;
    before = trimBlanks(before);
    // "CRC" has to be a word of its own: it either begins the line or has a blank before it. It is
    // what still identifies the line when the words around it are in a language with no matching
    // phrase.
    return before.size() >= 3 && sameWords(before.substr(before.size() - 3), "CRC") &&
           (before.size() == 3 || isBlank(before[before.size() - 4])) && parseHex(hex, value);
}

// "Track  5" alone, or "Track  5  accurately ripped ..." in a summary: a
// word, blanks and a number of one or two digits; `rest` what follows.
bool trackHeading(std::string_view text, uint32_t& number, std::string_view& rest) {
    // The word itself is not compared with anything, so a heading is recognised in any language
    // that writes it as one word and a number. "Track  5  accurately ripped" gives number 5 and
    // rest "accurately ripped".
    size_t word = 0;
    while (word < text.size() && !isBlank(text[word])) {
        const char c = text[word];
        // These characters mark table rows, settings and bracketed values, which are not headings.
        if (isDigit(c) || c == ':' || c == '|' || c == '(' || c == '[' || c == '=')
            return false;
        ++word;
    }
    if (word == 0 || word == text.size())
        return false;
    std::string_view after = trimBlanks(text.substr(word));
    size_t digits = 0;
    while (digits < after.size() && isDigit(after[digits]))
        ++digits;
    // Track numbers run from 1 to 99, so a third digit or a zero rules the line out.
    if (digits == 0 || digits > 2 || !parseCount(after.substr(0, digits), number) || number == 0)
        return false;
    rest = after.substr(digits);
    // The number must end at a blank, a colon or the line's end; "Track 5th" is refused.
    if (!rest.empty() && !isBlank(rest.front()) && rest.front() != ':')
        return false;
    rest = trimBlanks(rest);
    // Colons are dropped so that "Track 01 : OK" leaves "OK", and "Track 01 :" leaves nothing and
    // so counts as a bare section heading.
    while (!rest.empty() && rest.front() == ':')
        rest = trimBlanks(rest.substr(1));
    return true;
}

struct RipperLine {
    const char* start;
    const char* ripper;
    // In the first row below this is one less than the length of `start`, so that the "V" stays
    // part of the version; in the second it is the full length, 27, which skips the word
    // "version".
    size_t versionAt; // where the version begins
};

// How each ripper's log begins: a new rip in a file where one went before.
const RipperLine kRipperLines[] = {
    {"Exact Audio Copy V", "Exact Audio Copy", 17},
    {"X Lossless Decoder version ", "X Lossless Decoder", 27},
};

const RipperLine* ripperOf(std::string_view line) {
    for (const RipperLine& entry : kRipperLines)
        if (startsWithWords(line, entry.start))
            return &entry;
    return nullptr;
}

// "V0.99 prebeta 5" of "Exact Audio Copy V0.99 prebeta 5 from 4. May 2009":
// the first word, and the words after it that are part of a version.
std::string versionAfter(std::string_view rest) {
    std::string version;
    bool first = true;
    while (!rest.empty()) {
        // With no further space find() gives npos, and min() then takes the rest of the text as
        // the last word.
        const size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view word = rest.substr(0, end);
        // In "V0.99 prebeta 5 from 4. May 2009" the words V0.99, prebeta and 5 are taken and
        // "from" ends the loop, so the date's "4." is never considered.
        const bool part = first || isDigit(word.front()) || sameWords(word, "beta") ||
                          sameWords(word, "prebeta") || sameWords(word, "pb");
        if (!part)
            break;
        version += (first ? "" : " ") + std::string(word);
        first = false;
        rest = trimBlanks(rest.substr(end));
    }
    return version;
}

const char kXldOpening[] = "XLD extraction logfile from ";

// The language whose opening `line` begins with, the longest; `length`
// that opening's.
const LogLanguage* openingOf(std::string_view line, size_t& length) {
    struct Opening {
        std::string text; // as lines are compared
        const LogLanguage* language;
    };
    // Built once, on the first call, and kept. The openings go through the same folding and
    // trimming as the log's lines, or the comparison below would miss them.
    static const std::vector<Opening> openings = [] {
        std::vector<Opening> all;
        for (size_t i = 0; i < kLogLanguageCount; ++i)
            for (size_t o = 0; o < kLogLanguages[i].openingCount; ++o)
                all.push_back({std::string(trimBlanks(foldedLogText(kLogLanguages[i].openings[o]))),
                               &kLogLanguages[i]});
        return all;
    }();
    const LogLanguage* found = nullptr;
    length = 0;
    // One language's opening may be the beginning of another's, so the search goes on for a longer
    // one. Between equal lengths the earlier table entry stays.
    for (const Opening& opening : openings)
        if (opening.text.size() > length && startsWithWords(line, opening.text)) {
            found = opening.language;
            length = opening.text.size();
        }
    return found;
}

// verdictOf tries these in table order and takes the first that matches, so the order counts
// wherever two phrases could match the same words.
struct VerdictPhrase {
    int id;
    AccurateRipVerdict verdict;
};

const VerdictPhrase kVerdictPhrases[] = {
    {ph::Accurate, AccurateRipVerdict::Accurate},
    {ph::NotAccurate, AccurateRipVerdict::NotAccurate},
    {ph::CannotBeVerified, AccurateRipVerdict::NotAccurate},
    {ph::NotPresent, AccurateRipVerdict::NotInDatabase},
    {ph::SummaryAccurate, AccurateRipVerdict::Accurate},
    {ph::SummaryNotAccurate, AccurateRipVerdict::NotAccurate},
    {ph::SummaryCannotBeVerified, AccurateRipVerdict::NotAccurate},
    {ph::SummaryNotPresent, AccurateRipVerdict::NotInDatabase},
};

// These are fallbacks, tried only when none of the log language's phrases match, and they too are
// taken in table order.
struct VerdictWords {
    const char* words;
    AccurateRipVerdict verdict;
    bool summaryOnly; // the short words of a summary's "Track 01 : OK"
};

// The macOS ripper's words, and EAC's shorter English ones.
const VerdictWords kVerdictWords[] = {
    {"accurately ripped", AccurateRipVerdict::Accurate, false},
    {"cannot be verified as accurate", AccurateRipVerdict::NotAccurate, false},
    {"rip may not be accurate", AccurateRipVerdict::NotAccurate, false},
    {"track not present in accuraterip database", AccurateRipVerdict::NotInDatabase, false},
    {"not present in database", AccurateRipVerdict::NotInDatabase, false},
    {"ok", AccurateRipVerdict::Accurate, true},
    {"ng", AccurateRipVerdict::NotAccurate, true},
    {"not found", AccurateRipVerdict::NotInDatabase, true},
};

// What the parser is inside of, and so how a line that is no heading is read. In Summary such
// lines are ignored, since each result there is taken by heading(); Toc ends by itself at the
// first line that is not part of the table.
enum class Section { None, Toc, Track, Range, AllTracks, Summary };

// One row as logged, in sectors. `end` is the track's last sector, not one past it, so a length is
// end - start + 1.
struct TocRow {
    uint32_t track = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};

// Reads one rip. Call line() for each line in file order, then finish() exactly once: a second
// call would swap the CRCs back. The log and outcome are held by reference and must outlive the
// parser.
class LogParser {
  public:
    LogParser(ExtractionLog& log, Outcome& outcome, const LogLanguage* language)
        : log_(log), outcome_(outcome), phrases_(language) {
        for (int id : {ph::Confidence, ph::Accurate, ph::NotAccurate, ph::SummaryAccurate,
                       ph::SummaryNotAccurate})
            for (const std::string& text : phrases_.spellings(id)) {
                // The word for "confidence" is what follows a phrase's last bracket: a spelling
                // like "accurately ripped (confidence" yields "confidence". Without a bracket,
                // open + 1 wraps from npos to 0, which keeps substr valid, and the test below
                // discards the word.
                const size_t open = text.rfind('(');
                const std::string word(trimBlanks(std::string_view(text).substr(open + 1)));
                if (open != std::string::npos && !word.empty() &&
                    std::find(confidenceWords_.begin(), confidenceWords_.end(), word) ==
                        confidenceWords_.end())
                    confidenceWords_.push_back(word);
            }
    }

    void line(int number, std::string_view text);
    void finish();

  private:
    bool sectionStart(std::string_view text);
    bool heading(std::string_view text);
    bool tocRow(std::string_view text);
    void trackLine(std::string_view text, LoggedTrack& track);
    void rangeLine(std::string_view text);
    bool nullSamplesLine(std::string_view text);
    // words: the line past "Track  5" or "->", where the verdict begins.
    bool statusLine(std::string_view text, std::string_view words, LoggedTrack& track,
                    bool summary);
    // `length`, when given: that of the phrase matched (0 for the macOS
    // ripper's words).
    AccurateRipVerdict verdictOf(std::string_view words, bool summary,
                                 size_t* length = nullptr) const;
    std::optional<int> confidenceIn(std::string_view line) const;
    void takeHex(std::string_view text, const char* what, std::optional<uint32_t>& into);
    LoggedTrack& trackNumbered(int number);
    void warn(const std::string& why) {
        outcome_.warnings.push_back("line " + std::to_string(lineNumber_) + " of the log: " + why);
    }
    void buildToc();

    ExtractionLog& log_;
    Outcome& outcome_;
    LogPhraseSet phrases_;
    std::vector<std::string> confidenceWords_;
    // Counted in the whole file, not in this rip, so that warnings point at the line a reader will
    // find.
    int lineNumber_ = 0;
    Section section_ = Section::None;
    int currentTrack_ = 0; // 0 in a section of a track listed twice
    // Set by the settings line near the rip's start but applied in finish(), when the CRCs it
    // concerns have been read.
    bool nullSamplesLeftOut_ = false;
    // This and sawSignatures_ serve only to choose log_.form in finish(), where a range takes
    // precedence over signatures.
    bool sawRange_ = false;
    bool sawSignatures_ = false;
    std::vector<TocRow> rows_;
    std::vector<uint32_t> sections_;          // the tracks whose sections have begun
    std::map<int, uint32_t> crcsByShape_;     // the last such CRC of each track's section
    std::optional<uint32_t> rangeCrcByShape_; // of the range's section
    // The track whose status line ended at "AccurateRip returned": French
    // logs go on with "[XXXXXXXX]  (AR v2)" on the next line.
    int returnedTrack_ = 0;
};

// Each test below may consume the line, and their order matters: a continuation of the previous
// status line first, then table rows, then headings, then the null samples setting, and last
// whatever the current section expects.
void LogParser::line(int number, std::string_view text) {
    lineNumber_ = number;
    // Blank lines change no state: they end no section or table, and a status line waiting for its
    // continuation keeps waiting.
    if (text.empty())
        return;
    if (returnedTrack_ != 0 && text.front() == '[') {
        LoggedTrack& track = trackNumbered(returnedTrack_);
        uint32_t value = 0;
        if (bracketedHex(text, 0, value))
            track.accurateRip.databaseValue = value;
        // The status line stored its CRC as v1 because the "(AR v2)" mark had not been seen yet.
        // The swap moves it to v2 and leaves v1 empty; a v2 value that is already there is not
        // overwritten.
        if (text.find("(AR v2)") != std::string_view::npos && track.accurateRipV1 &&
            !track.accurateRipV2)
            std::swap(track.accurateRipV1, track.accurateRipV2);
        // The two halves are joined again, so the stored line reads as one statement.
        track.accurateRip.line += " " + std::string(text);
        returnedTrack_ = 0;
        return;
    }
    // Only the next line that is not blank can be the continuation; any other line gives up the
    // wait.
    returnedTrack_ = 0;
    // When tocRow() meets a line that is not the table's, it leaves the section and returns false,
    // and the same line goes on to the tests below. The heading that follows a table is thus not
    // lost.
    if (section_ == Section::Toc && tocRow(text))
        return;
    if (section_ != Section::Toc && text.find('|') != std::string_view::npos && tocRow(text))
        return; // a row of the table under a heading not known
    if (sectionStart(text) || heading(text))
        return;
    if (nullSamplesLine(text))
        return;
    switch (section_) {
    // In the section of a repeated track currentTrack_ is 0, and its lines are skipped so they
    // cannot overwrite the first section's values.
    case Section::Track:
        if (currentTrack_ != 0)
            trackLine(text, trackNumbered(currentTrack_));
        break;
    case Section::Range:
    case Section::AllTracks:
        rangeLine(text);
        break;
    case Section::None:
        // An image rip's Copy CRC under a heading not known.
        if (sections_.empty())
            if (const size_t length = phrases_.match(text, ph::CopyCrc)) {
                sawRange_ = true;
                takeHex(trimBlanks(text.substr(length)), "the range's Copy CRC", log_.rangeCrc);
            }
        break;
    default:
        break;
    }
}

// Reads the setting that says whether null samples count in the CRCs. Returns true only for the
// phrase followed by a colon, so other text that starts alike is left to the section.
bool LogParser::nullSamplesLine(std::string_view text) {
    const size_t length = phrases_.match(text, ph::NullSamplesInCrc);
    if (length == 0)
        return false;
    std::string_view value = trimBlanks(text.substr(length));
    if (value.empty() || value.front() != ':')
        return false;
    value = trimBlanks(value.substr(1));
    // Cleared first, so if the line occurs again the last one counts. An answer that is none of
    // the spellings of "no" counts as yes.
    nullSamplesLeftOut_ = false;
    for (const std::string& no : phrases_.spellings(ph::No))
        nullSamplesLeftOut_ |= sameWords(value, no);
    return true;
}

// A track's heading begins its section; in a summary, or followed by a
// verdict, the line is that track's result.
bool LogParser::heading(std::string_view text) {
    // trackHeading() accepts any word before a number, so this method has to sort out what the
    // line really is: a section heading, a result, or neither.
    uint32_t number = 0;
    std::string_view rest;
    // Refuses a line whose first word is the log's word for an index. match() gives 0 when it
    // fails, and the first blank lies at 1 or later here, so a failed match never equals it.
    if (!trackHeading(text, number, rest) ||
        phrases_.match(text, ph::IndexWord) == text.find_first_of(" \t"))
        return false;
    if (rest.empty()) {
        section_ = Section::Track;
        if (std::find(sections_.begin(), sections_.end(), number) != sections_.end()) {
            warn("track " + std::to_string(number) + " is listed twice; the first is taken");
            currentTrack_ = 0;
        } else {
            sections_.push_back(number);
            currentTrack_ = static_cast<int>(number);
            // Called for its side effect: the track gets its record even if its section turns out
            // to hold nothing readable.
            trackNumbered(currentTrack_);
        }
        return true;
    }
    // Outside a summary, words after the number must be a verdict; otherwise the line is ordinary
    // text. A summary under a heading that was not recognised is entered this way, by its first
    // result line.
    if (section_ != Section::Summary && verdictOf(rest, true) == AccurateRipVerdict::NotSaid)
        return false;
    section_ = Section::Summary;
    // Inside a summary the line is still consumed when its verdict is not understood, but no
    // record is made for the track.
    if (verdictOf(rest, true) == AccurateRipVerdict::NotSaid)
        return true;
    statusLine(text, rest, trackNumbered(static_cast<int>(number)), true);
    return true;
}

// Takes the lines that name the ripper, give the date or open a section. Returns true when the
// line is used up.
bool LogParser::sectionStart(std::string_view text) {
    if (const RipperLine* ripper = ripperOf(text)) {
        log_.ripper = ripper->ripper;
        log_.version = versionAfter(trimBlanks(text.substr(ripper->versionAt)));
        return true;
    }
    size_t opening = 0;
    if (startsWithWords(text, kXldOpening))
        opening = std::string_view(kXldOpening).size();
    else if (openingOf(text, opening) == nullptr)
        opening = 0;
    // Only the first opening gives the date; once it is set, later lines that look like an opening
    // go on to the section tests.
    if (opening > 0 && log_.date.empty()) {
        // "14. March 2021, 20:15"; "2021-03-14 22:10:05 +0100".
        const std::string_view rest = trimBlanks(text.substr(opening));
        // A dash as the fifth character means year first, and the date ends at the space:
        // "2021-03-14". Otherwise it ends at the comma: "14. March 2021". If the separator is
        // missing, the whole rest is kept.
        const bool numeric = rest.size() > 4 && rest[4] == '-';
        log_.date = std::string(trimBlanks(rest.substr(0, rest.find(numeric ? ' ' : ','))));
        return true;
    }
    // Each section is looked for by the log language's phrase and then by the English words. An id
    // of 0 means there is no phrase, only the words.
    const struct {
        int id;
        const char* words;
        Section section;
    } starts[] = {
        {ph::Toc, "TOC of the extracted CD", Section::Toc},
        {ph::RangeStatus, "Range status and errors", Section::Range},
        {ph::AccurateRipSummary, "AccurateRip summary", Section::Summary},
        {0, "All Tracks", Section::AllTracks},
    };
    for (const auto& start : starts) {
        size_t length = start.id != 0 ? phrases_.match(text, start.id) : 0;
        if (length == 0 && startsWithWords(text, start.words))
            length = std::string_view(start.words).size();
        const std::string_view rest = trimBlanks(text.substr(length));
        // A section's name must stand alone or with a colon, or a sentence that merely starts with
        // it would switch sections. A summary's heading may go on with other words.
        if (length > 0 && (start.section == Section::Summary || rest.empty() || rest == ":")) {
            section_ = start.section;
            sawRange_ |= start.section == Section::Range;
            return true;
        }
    }
    return false;
}

// Reads a row like "1 | 0:00.00 | 3:25.12 | 0 | 15386". Only the first, fourth and fifth fields
// are used: track 1, sectors 0 to 15386. Rows are collected unchecked here; buildToc() judges them
// together.
bool LogParser::tocRow(std::string_view text) {
    std::string_view fields[5];
    size_t count = 0;
    for (std::string_view rest = text; count < 5;) {
        const size_t bar = rest.find('|');
        fields[count++] = trimBlanks(rest.substr(0, bar));
        if (bar == std::string_view::npos)
            break;
        rest.remove_prefix(bar + 1);
    }
    TocRow row;
    if (count == 5 && parseCount(fields[0], row.track) && parseCount(fields[3], row.start) &&
        parseCount(fields[4], row.end)) {
        // A full numeric row is proof enough of a table, so it opens the section even where the
        // table's heading was not recognised.
        if (section_ != Section::Toc)
            section_ = Section::Toc;
        rows_.push_back(row);
        return true;
    }
    if (section_ != Section::Toc)
        return false;
    // The table's head and rule belong to it; anything else ends it.
    if (count == 5 || text.find_first_not_of('-') == std::string_view::npos)
        return true;
    // The line is not consumed, so the caller goes on to read it as a heading or anything else.
    section_ = Section::None;
    return false;
}

// Leaves `into` as it was when the text is blank or not a hex number; only the latter is worth a
// warning.
void LogParser::takeHex(std::string_view text, const char* what, std::optional<uint32_t>& into) {
    uint32_t value = 0;
    if (text.empty())
        return; // a value the ripper left blank (no test run)
    if (parseHex(text, value))
        into = value;
    else
        warn(std::string(what) + " '" + std::string(text) + "' is no hex number");
}

// Explicit labels are tried first, then verdicts, and a CRC known only by its shape last, so that
// a guess never displaces a value with a known label.
void LogParser::trackLine(std::string_view text, LoggedTrack& track) {
    std::string_view value;
    uint32_t shaped = 0;
    if (const size_t length = phrases_.match(text, ph::CopyCrc)) {
        takeHex(trimBlanks(text.substr(length)), "the Copy CRC", track.copyCrc);
    } else if (phrases_.match(text, ph::TestCrc) != 0) {
        // Dropped on purpose: if the Test CRC fell through to crcByShape(), it could end up as the
        // track's copy CRC.
        return;
    } else if (keyValue(text, "CRC32 hash", value)) {
        sawSignatures_ = true;
        takeHex(value, "the CRC32 hash", track.copyCrc);
    } else if (keyValue(text, "CRC32 hash (skip zero)", value)) {
        // Kept apart from the full CRC, because leaving out null samples gives a different value
        // for the same audio.
        takeHex(value, "the CRC32 hash (skip zero)", track.copyCrcWithoutNullSamples);
    } else if (keyValue(text, "AccurateRip v1 signature", value) ||
               keyValue(text, "AccurateRip signature", value)) {
        sawSignatures_ = true;
        takeHex(value, "the AccurateRip v1 signature", track.accurateRipV1);
    } else if (keyValue(text, "AccurateRip v2 signature", value)) {
        sawSignatures_ = true;
        takeHex(value, "the AccurateRip v2 signature", track.accurateRipV2);
    } else if (startsWithWords(text, "->")) {
        // The arrow is two characters; the verdict begins after it and its blanks, while the whole
        // line is passed on to be stored.
        statusLine(text, trimBlanks(text.substr(2)), track, false);
    } else if (!statusLine(text, text, track, false) && crcByShape(text, shaped)) {
        crcsByShape_[track.number] = shaped; // a Test CRC's comes before the copy's
    }
}

// Reads the lines that concern the whole disc or range. Both kinds of section fill the same two
// fields of the log, but only a Range section marks it as an image rip, through sawRange_.
void LogParser::rangeLine(std::string_view text) {
    std::string_view value;
    uint32_t shaped = 0;
    const size_t copy = phrases_.match(text, ph::CopyCrc);
    if (section_ == Section::Range && copy != 0)
        takeHex(trimBlanks(text.substr(copy)), "the range's Copy CRC", log_.rangeCrc);
    else if (section_ == Section::Range && phrases_.match(text, ph::TestCrc) == 0 &&
             crcByShape(text, shaped))
        rangeCrcByShape_ = shaped;
    else if (section_ == Section::AllTracks && keyValue(text, "CRC32 hash", value))
        takeHex(value, "the CRC32 hash of all tracks", log_.rangeCrc);
    else if (section_ == Section::AllTracks && keyValue(text, "CRC32 hash (skip zero)", value))
        takeHex(value, "the CRC32 hash (skip zero) of all tracks", log_.rangeCrcWithoutNullSamples);
}

AccurateRipVerdict LogParser::verdictOf(std::string_view words, bool summary,
                                        size_t* length) const {
    // Phrases of the log's language come first, and the length of the match lets statusLine() look
    // for a count right behind it.
    for (const VerdictPhrase& entry : kVerdictPhrases)
        if (const size_t matched = phrases_.match(words, entry.id)) {
            if (length != nullptr)
                *length = matched;
            return entry.verdict;
        }
    // A length of 0 tells the caller that only the fixed words below could have matched, so no
    // position for a count is known.
    if (length != nullptr)
        *length = 0;
    for (const VerdictWords& entry : kVerdictWords)
        if ((summary || !entry.summaryOnly) && startsWithWords(words, entry.words))
            return entry.verdict;
    return AccurateRipVerdict::NotSaid;
}

// "12", or "5+11/16" (counted by version): the sum.
std::optional<int> countsAt(std::string_view rest) {
    // For "5+11/16" it adds 5 and 11 and stops at the slash, giving 16; the "/16" is not read.
    // Text that does not begin with a digit gives nullopt, which is different from a logged 0.
    rest = trimBlanks(rest);
    int sum = 0;
    bool any = false;
    while (!rest.empty() && isDigit(rest.front())) {
        int part = 0;
        // A part stops growing once it reaches 100000, so it stays below a million and cannot
        // overflow however many digits the log holds.
        for (; !rest.empty() && isDigit(rest.front()) && part < 100000; rest.remove_prefix(1))
            part = part * 10 + (rest.front() - '0');
        sum += part;
        any = true;
        if (rest.empty() || rest.front() != '+')
            break;
        rest.remove_prefix(1);
    }
    return any ? std::optional<int>(sum) : std::nullopt;
}

// "confidence 12", in the log's language.
std::optional<int> LogParser::confidenceIn(std::string_view line) const {
    // A word that is present but has no number after it does not end the search; the next word is
    // tried.
    for (const std::string& word : confidenceWords_) {
        const size_t at = findWords(line, word);
        if (at == std::string_view::npos)
            continue;
        if (const std::optional<int> counted = countsAt(line.substr(at + word.size())))
            return counted;
    }
    return std::nullopt;
}

// Returns whether the line states a verdict, which is also true for a summary result that is then
// left unused. For "Cannot be verified as accurate (confidence 3) [AAAAAAAA], AccurateRip returned
// [BBBBBBBB] (AR v2)" it stores NotAccurate, confidence 3, AAAAAAAA as the track's v2 value and
// BBBBBBBB as the database's.
bool LogParser::statusLine(std::string_view text, std::string_view words, LoggedTrack& track,
                           bool summary) {
    size_t phrase = 0;
    const AccurateRipVerdict verdict = verdictOf(words, summary, &phrase);
    if (verdict == AccurateRipVerdict::NotSaid)
        return false;
    // A summary repeats what a track's own section said.
    if (summary && track.accurateRip.verdict != AccurateRipVerdict::NotSaid)
        return true;
    LoggedAccurateRip& result = track.accurateRip;
    // Starting afresh keeps an earlier status line's confidence or database value from mixing with
    // this verdict. The v1 and v2 values belong to the track and are not cleared.
    result = LoggedAccurateRip{};
    result.verdict = verdict;
    result.line = std::string(text);
    result.confidence = confidenceIn(words);
    if (!result.confidence && phrase > 0) // a phrase without a word for it
        result.confidence = countsAt(words.substr(phrase));
    uint32_t value = 0;
    // The first brackets hold the rip's own value. Without an "(AR v2)" mark it is filed as v1,
    // which line() may correct when the mark comes on the next line.
    if (bracketedHex(words, 0, value)) {
        const bool v2 = words.find("(AR v2)") != std::string_view::npos;
        (v2 ? track.accurateRipV2 : track.accurateRipV1) = value;
    }
    // The database's value is looked for only after these words, so the rip's own brackets before
    // them are not taken for it. If the words are there but no value follows, returnedTrack_ makes
    // line() expect it next.
    size_t returned = phrases_.findEnd(words, ph::AccurateRipReturned);
    if (returned == std::string_view::npos)
        returned = findWords(words, "AccurateRip returned");
    if (bracketedHex(words, returned, value))
        result.databaseValue = value;
    else if (returned != std::string_view::npos)
        returnedTrack_ = track.number;
    return true;
}

// Finds the track's record or appends an empty one. Appending may move the vector's elements, so a
// reference from an earlier call must not be used after one that adds a track.
LoggedTrack& LogParser::trackNumbered(int number) {
    for (LoggedTrack& track : log_.tracks)
        if (track.number == number)
            return track;
    log_.tracks.emplace_back();
    log_.tracks.back().number = number;
    return log_.tracks.back();
}

// The order matters: CRCs known by shape are filled in first, so that the null samples swap below
// applies to them as well.
void LogParser::finish() {
    for (LoggedTrack& track : log_.tracks) {
        const auto shaped = crcsByShape_.find(track.number);
        // A labelled Copy CRC wins; the one known by shape only fills a gap.
        if (!track.copyCrc && shaped != crcsByShape_.end())
            track.copyCrc = shaped->second;
    }
    if (!log_.rangeCrc && rangeCrcByShape_)
        log_.rangeCrc = rangeCrcByShape_;
    // The log's Copy CRCs were computed without null samples, so they belong in the other field.
    // Swapping rather than assigning also leaves the ordinary field empty when the log had no
    // second value.
    if (nullSamplesLeftOut_) {
        for (LoggedTrack& track : log_.tracks)
            std::swap(track.copyCrc, track.copyCrcWithoutNullSamples);
        std::swap(log_.rangeCrc, log_.rangeCrcWithoutNullSamples);
    }
    buildToc();
    // An image rip is recognised first, then a log with signature lines; a log with neither is
    // taken as track by track.
    log_.form = sawRange_        ? LogForm::ImageMode
                : sawSignatures_ ? LogForm::Signatures
                                 : LogForm::TrackMode;
}

// Tracks follow one another in a session; a gap of at least a session gap
// begins the next session, of data.
void LogParser::buildToc() {
    DiscToc toc;
    std::vector<uint32_t> lengths;
    int session = 1;
    // One faulty row discards the whole table: the return comes before log_.toc is set, so the log
    // keeps an empty one and a warning says why.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const TocRow& row = rows_[i];
        std::string fault;
        if (row.end < row.start)
            fault = "track " + std::to_string(row.track) + " ends before it starts";
        else if (i > 0 && (row.track <= rows_[i - 1].track || row.start <= rows_[i - 1].end))
            fault = "track " + std::to_string(row.track) + " does not follow track " +
                    std::to_string(rows_[i - 1].track);
        else if (i > 0 && row.start != rows_[i - 1].end + 1) {
            // The subtraction cannot wrap, since the check before it has shown that this row
            // starts after the previous one ends. If a track ends at 200000 and the next starts at
            // 211401, the gap is 11400 sectors and a new session begins; a start at 200151 leaves
            // 150, too few for a session, and is a fault.
            if (row.start - rows_[i - 1].end - 1 < kSessionGapSectors)
                fault = "a gap of " + std::to_string(row.start - rows_[i - 1].end - 1) +
                        " sectors lies before track " + std::to_string(row.track);
            else
                ++session;
        }
        if (!fault.empty()) {
            outcome_.warnings.push_back("the log's table of contents is not used: " + fault);
            return;
        }
        // The row's fields carry no track type, so audio or data is decided by the session alone.
        toc.tracks.push_back(
            TocTrack{static_cast<int>(row.track), row.start, session == 1, session});
        lengths.push_back(row.end - row.start + 1);
    }
    // The lead-out is one past the last sector. With no rows it stays 0 and the table is empty.
    if (!rows_.empty())
        toc.leadOut = rows_.back().end + 1;
    log_.toc = toc;
    log_.tocLengths = lengths;
}

// Decides whether a rip is worth returning. A track record alone is enough, even without a CRC; a
// ripper's name or a date alone is not.
bool holdsSomething(const ExtractionLog& log) {
    return !log.tracks.empty() || log.rangeCrc || log.rangeCrcWithoutNullSamples ||
           !log.toc.tracks.empty();
}

// The rips of a file: each from its ripper's first line, or from its
// second line where the first is missing; lines before the first rip are
// the first rip's.
struct RipText {
    int firstLine = 1;
    // Views into the text given to ripsOf(), valid only as long as that text.
    std::vector<std::string_view> lines;
    const LogLanguage* language = nullptr;
    // Whether the dated opening line has been seen; a second one then means another rip has begun.
    bool opened = false;
};

std::vector<RipText> ripsOf(std::string_view text) {
    // There is always at least one rip, even for empty text, so rips.back() is valid throughout.
    std::vector<RipText> rips(1);
    for (int number = 1; !text.empty(); ++number) {
        const std::string_view line = trimBlanks(takeLine(text));
        size_t length = 0;
        const LogLanguage* language = openingOf(line, length);
        const bool opening = language != nullptr || startsWithWords(line, kXldOpening);
        RipText& current = rips.back();
        const bool begun = std::any_of(current.lines.begin(), current.lines.end(),
                                       [](std::string_view seen) { return !seen.empty(); });
        // A ripper's line starts a new rip once the current one holds any text. An opening does so
        // only if the current rip already had one, which keeps a ripper's line and the opening
        // after it together.
        if (begun && (ripperOf(line) != nullptr || (opening && current.opened))) {
            rips.emplace_back();
            rips.back().firstLine = number;
        }
        // Taken again rather than reusing `current`, which emplace_back() may have left dangling.
        RipText& rip = rips.back();
        if (opening && !rip.opened) {
            rip.opened = true;
            rip.language = language;
        }
        rip.lines.push_back(line);
    }
    return rips;
}

} // namespace

// Null when the log has no such track. The pointer refers into `tracks` and lasts only until that
// vector changes.
const LoggedTrack* ExtractionLog::track(int number) const {
    for (const LoggedTrack& entry : tracks)
        if (entry.number == number)
            return &entry;
    return nullptr;
}

// Gives a phrase for messages: ripper, version and, for the one ripper compared here, the language
// in brackets. Missing parts are left out or replaced by words saying so.
std::string logOriginText(const ExtractionLog& log) {
    std::string text = log.ripper.empty() ? std::string("an extraction log") : log.ripper;
    if (!log.version.empty())
        text += " " + log.version;
    if (log.ripper == "Exact Audio Copy")
        text += log.language.empty() ? " (a language not known)" : " (" + log.language + ")";
    return text;
}

const LogLanguage* logLanguageOf(std::string_view text) {
    // An opening stands near the top, so the first 4096 bytes and 20 lines, blank ones included,
    // are enough; this keeps the check cheap on a large file that is no log.
    const std::string folded = foldedLogText(text.substr(0, 4096));
    std::string_view rest = folded;
    for (int lines = 0; lines < 20 && !rest.empty(); ++lines) {
        size_t length = 0;
        if (const LogLanguage* language = openingOf(trimBlanks(takeLine(rest)), length))
            return language;
    }
    return nullptr;
}

Outcome readExtractionLogs(std::string_view bytes, std::vector<ExtractionLog>& rips) {
    // Cleared before anything can fail, so a failure never leaves an earlier call's rips behind.
    rips.clear();
    CueText decoded;
    if (!decodeCueText(bytes, decoded).ok)
        return Outcome::failure("the log is in UTF-32, which is not read");
    const std::string folded = foldedLogText(decoded.text);
    // This format has a reader of its own and gives at most one rip, so the splitting and the line
    // parser below are bypassed.
    if (isWhipperLog(folded)) {
        ExtractionLog log;
        Outcome read = readWhipperLog(folded, log);
        log.encoding = decoded.encoding;
        if (read.ok)
            rips.push_back(std::move(log));
        return read;
    }
    Outcome outcome = Outcome::success();
    ExtractionLog firstFound;
    for (const RipText& text : ripsOf(folded)) {
        ExtractionLog log;
        log.encoding = decoded.encoding;
        log.language = text.language != nullptr ? text.language->englishName : "";
        // A new parser for each rip keeps sections, flags and repeated track numbers from carrying
        // over; only the outcome is shared, and it gathers the warnings of all rips.
        LogParser parser(log, outcome, text.language);
        for (size_t i = 0; i < text.lines.size(); ++i)
            parser.line(text.firstLine + static_cast<int>(i), text.lines[i]);
        parser.finish();
        // Remembers the first rip that names its ripper, for the message below. The copy has to be
        // made before `log` is moved from.
        if (firstFound.ripper.empty())
            firstFound = log;
        if (holdsSomething(log))
            rips.push_back(std::move(log));
    }
    if (rips.empty()) {
        Outcome failed = Outcome::failure(
            "it holds no CRC, AccurateRip result or table of contents that this host reads");
        // Puts the known origin into the message: "it holds no CRC ..." becomes "it is <ripper>
        // <version> and holds no CRC ...", with the leading "it " cut off.
        if (!firstFound.ripper.empty())
            failed.error = "it is " + logOriginText(firstFound) + " and " +
                           failed.error.substr(std::string("it ").size());
        return failed;
    }
    return outcome;
}

// Of several rips in one file the last is taken, the one appended most recently. The outcome may
// still carry warnings about earlier rips, and on failure `log` is reset to an empty one.
Outcome readExtractionLog(std::string_view bytes, ExtractionLog& log) {
    std::vector<ExtractionLog> rips;
    Outcome read = readExtractionLogs(bytes, rips);
    log = rips.empty() ? ExtractionLog{} : rips.back();
    return read;
}
