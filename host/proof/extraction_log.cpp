#include "proof/extraction_log.h"

#include "core/decimal_digits.h"

#include <algorithm>
#include <cctype>

namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// `text` begins with `prefix`, in any case.
bool startsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

bool sameWords(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWith(a, b);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// 1 to 8 hex digits and nothing else.
bool parseHex(std::string_view text, uint32_t& value) {
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (char c : text) {
        const int digit = isDigit(c)                             ? c - '0'
                          : (lower(c) >= 'a' && lower(c) <= 'f') ? lower(c) - 'a' + 10
                                                                 : -1;
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

// Decimal digits, at most nine of them, and nothing else.
bool parseCount(std::string_view text, uint32_t& value) {
    return parseDigits(text, 9, value);
}

// "Key   : value" as the logs' settings and signatures are written.
bool keyValue(std::string_view line, std::string_view key, std::string_view& value) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !sameWords(trimBlanks(line.substr(0, colon)), key))
        return false;
    value = trimBlanks(line.substr(colon + 1));
    return true;
}

// Where `words` stand in `line`, in any case; npos where they do not.
size_t findWords(std::string_view line, std::string_view words) {
    for (size_t i = 0; i + words.size() <= line.size(); ++i)
        if (startsWith(line.substr(i), words))
            return i;
    return std::string_view::npos;
}

// The hex number in the first brackets after `from`.
bool bracketedHex(std::string_view line, size_t from, uint32_t& value) {
    const size_t open = from == std::string_view::npos ? from : line.find('[', from);
    const size_t close = open == std::string_view::npos ? open : line.find(']', open);
    return close != std::string_view::npos &&
           parseHex(trimBlanks(line.substr(open + 1, close - open - 1)), value);
}

// "confidence 12", or "confidence 5+11/16" (counted by version): the sum.
std::optional<int> confidenceIn(std::string_view line) {
    const size_t at = findWords(line, "confidence ");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = trimBlanks(line.substr(at + 11));
    int sum = 0;
    bool any = false;
    while (!rest.empty() && isDigit(rest.front())) {
        int part = 0;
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

struct VerdictWords {
    const char* words;
    AccurateRipVerdict verdict;
    bool summaryOnly; // the short words of a summary's "Track 01 : OK"
};

const VerdictWords kVerdicts[] = {
    {"accurately ripped", AccurateRipVerdict::Accurate, false},
    {"cannot be verified as accurate", AccurateRipVerdict::NotAccurate, false},
    {"rip may not be accurate", AccurateRipVerdict::NotAccurate, false},
    {"track not present in accuraterip database", AccurateRipVerdict::NotInDatabase, false},
    {"not present in database", AccurateRipVerdict::NotInDatabase, false},
    {"ok", AccurateRipVerdict::Accurate, true},
    {"ng", AccurateRipVerdict::NotAccurate, true},
    {"not found", AccurateRipVerdict::NotInDatabase, true},
};

AccurateRipVerdict verdictOf(std::string_view text, bool summary) {
    for (const VerdictWords& entry : kVerdicts)
        if ((summary || !entry.summaryOnly) && startsWith(text, entry.words))
            return entry.verdict;
    return AccurateRipVerdict::NotSaid;
}

enum class Section { None, Toc, Track, Range, AllTracks, Summary };

struct TocRow {
    uint32_t track = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};

class LogParser {
  public:
    explicit LogParser(ExtractionLog& log) : log_(log) {}

    Outcome run(std::string_view bytes);

  private:
    void line(std::string_view text);
    bool sectionStart(std::string_view text);
    bool tocRow(std::string_view text);
    void trackLine(std::string_view text, LoggedTrack& track);
    void rangeLine(std::string_view text);
    // words: the line past "Track  5" or "->", where the verdict begins.
    void statusLine(std::string_view text, std::string_view words, LoggedTrack& track,
                    bool summary);
    void takeHex(std::string_view text, const char* what, std::optional<uint32_t>& into);
    LoggedTrack& trackNumbered(int number);
    void warn(const std::string& why) {
        outcome_.warnings.push_back("line " + std::to_string(lineNumber_) + " of the log: " + why);
    }
    void buildToc();

    ExtractionLog& log_;
    Outcome outcome_ = Outcome::success();
    int lineNumber_ = 0;
    Section section_ = Section::None;
    int currentTrack_ = 0; // 0 in a section of a track listed twice
    bool nullSamplesLeftOut_ = false;
    bool sawRange_ = false;
    bool sawSignatures_ = false;
    std::vector<TocRow> rows_;
    std::vector<uint32_t> sections_; // the tracks whose sections have begun
};

Outcome LogParser::run(std::string_view bytes) {
    log_ = ExtractionLog{};
    CueText decoded;
    if (!decodeCueText(bytes, decoded).ok)
        return Outcome::failure("the log is in UTF-32, which is not read");
    log_.encoding = decoded.encoding;
    std::string_view text = decoded.text;
    while (!text.empty()) {
        ++lineNumber_;
        line(trimBlanks(takeLine(text)));
    }
    if (nullSamplesLeftOut_) {
        for (LoggedTrack& track : log_.tracks)
            std::swap(track.copyCrc, track.copyCrcWithoutNullSamples);
        std::swap(log_.rangeCrc, log_.rangeCrcWithoutNullSamples);
    }
    buildToc();
    log_.form = sawRange_        ? LogForm::ImageMode
                : sawSignatures_ ? LogForm::Signatures
                                 : LogForm::TrackMode;
    if (log_.tracks.empty() && !log_.rangeCrc && !log_.rangeCrcWithoutNullSamples && rows_.empty())
        return Outcome::failure("it holds no CRC, AccurateRip result or table of contents that "
                                "this host reads (extraction logs are read in English)");
    outcome_.ok = true;
    return outcome_;
}

void LogParser::line(std::string_view text) {
    if (text.empty())
        return;
    if (section_ == Section::Toc && tocRow(text))
        return;
    if (sectionStart(text))
        return;
    std::string_view value;
    if (keyValue(text, "Null samples used in CRC calculations", value)) {
        nullSamplesLeftOut_ = sameWords(value, "No");
        return;
    }
    switch (section_) {
    case Section::Track:
        if (currentTrack_ != 0)
            trackLine(text, trackNumbered(currentTrack_));
        break;
    case Section::Range:
    case Section::AllTracks:
        rangeLine(text);
        break;
    default:
        break;
    }
}

// "Track  5" alone begins a track's section; "Track  5  accurately ripped
// ..." or "Track 05 : OK ..." in a summary is that track's result.
bool LogParser::sectionStart(std::string_view text) {
    if (startsWith(text, "Track") && text.size() > 5 && (text[5] == ' ' || text[5] == '\t')) {
        std::string_view rest = trimBlanks(text.substr(5));
        size_t digits = 0;
        while (digits < rest.size() && isDigit(rest[digits]))
            ++digits;
        uint32_t number = 0;
        if (digits == 0 || digits > 2 || !parseCount(rest.substr(0, digits), number) || number == 0)
            return false;
        rest = trimBlanks(rest.substr(digits));
        if (rest.empty()) {
            section_ = Section::Track;
            if (std::find(sections_.begin(), sections_.end(), number) != sections_.end()) {
                warn("track " + std::to_string(number) + " is listed twice; the first is taken");
                currentTrack_ = 0;
            } else {
                sections_.push_back(number);
                currentTrack_ = static_cast<int>(number);
                trackNumbered(currentTrack_);
            }
            return true;
        }
        if (section_ != Section::Summary)
            return false;
        if (rest.front() == ':')
            rest = trimBlanks(rest.substr(1));
        statusLine(text, rest, trackNumbered(static_cast<int>(number)), true);
        return true;
    }
    const struct {
        const char* words;
        Section section;
    } starts[] = {
        {"TOC of the extracted CD", Section::Toc},
        {"Range status and errors", Section::Range},
        {"AccurateRip summary", Section::Summary},
        {"All Tracks", Section::AllTracks},
    };
    for (const auto& start : starts)
        if (startsWith(text, start.words) &&
            (start.section == Section::Summary ||
             text.size() == std::string_view(start.words).size())) {
            section_ = start.section;
            sawRange_ |= start.section == Section::Range;
            return true;
        }
    return false;
}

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
        rows_.push_back(row);
        return true;
    }
    // The table's head and rule belong to it; anything else ends it.
    if (count == 5 || text.find_first_not_of('-') == std::string_view::npos)
        return true;
    section_ = Section::None;
    return false;
}

void LogParser::takeHex(std::string_view text, const char* what, std::optional<uint32_t>& into) {
    uint32_t value = 0;
    if (text.empty())
        return; // a value the ripper left blank (no test run)
    if (parseHex(text, value))
        into = value;
    else
        warn(std::string(what) + " '" + std::string(text) + "' is no hex number");
}

void LogParser::trackLine(std::string_view text, LoggedTrack& track) {
    std::string_view value;
    if (startsWith(text, "Copy CRC ")) {
        takeHex(trimBlanks(text.substr(9)), "the Copy CRC", track.copyCrc);
    } else if (keyValue(text, "CRC32 hash", value)) {
        sawSignatures_ = true;
        takeHex(value, "the CRC32 hash", track.copyCrc);
    } else if (keyValue(text, "CRC32 hash (skip zero)", value)) {
        takeHex(value, "the CRC32 hash (skip zero)", track.copyCrcWithoutNullSamples);
    } else if (keyValue(text, "AccurateRip v1 signature", value) ||
               keyValue(text, "AccurateRip signature", value)) {
        sawSignatures_ = true;
        takeHex(value, "the AccurateRip v1 signature", track.accurateRipV1);
    } else if (keyValue(text, "AccurateRip v2 signature", value)) {
        sawSignatures_ = true;
        takeHex(value, "the AccurateRip v2 signature", track.accurateRipV2);
    } else if (startsWith(text, "->")) {
        statusLine(text, trimBlanks(text.substr(2)), track, false);
    } else {
        statusLine(text, text, track, false);
    }
}

void LogParser::rangeLine(std::string_view text) {
    std::string_view value;
    if (section_ == Section::Range && startsWith(text, "Copy CRC "))
        takeHex(trimBlanks(text.substr(9)), "the range's Copy CRC", log_.rangeCrc);
    else if (section_ == Section::AllTracks && keyValue(text, "CRC32 hash", value))
        takeHex(value, "the CRC32 hash of all tracks", log_.rangeCrc);
    else if (section_ == Section::AllTracks && keyValue(text, "CRC32 hash (skip zero)", value))
        takeHex(value, "the CRC32 hash (skip zero) of all tracks", log_.rangeCrcWithoutNullSamples);
}

void LogParser::statusLine(std::string_view text, std::string_view words, LoggedTrack& track,
                           bool summary) {
    const AccurateRipVerdict verdict = verdictOf(words, summary);
    if (verdict == AccurateRipVerdict::NotSaid)
        return;
    // A summary repeats what a track's own section said.
    if (summary && track.accurateRip.verdict != AccurateRipVerdict::NotSaid)
        return;
    LoggedAccurateRip& result = track.accurateRip;
    result = LoggedAccurateRip{};
    result.verdict = verdict;
    result.line = std::string(text);
    result.confidence = confidenceIn(words);
    uint32_t value = 0;
    if (bracketedHex(words, 0, value)) {
        const bool v2 = words.find("(AR v2)") != std::string_view::npos;
        (v2 ? track.accurateRipV2 : track.accurateRipV1) = value;
    }
    if (bracketedHex(words, findWords(words, "AccurateRip returned"), value))
        result.databaseValue = value;
}

LoggedTrack& LogParser::trackNumbered(int number) {
    for (LoggedTrack& track : log_.tracks)
        if (track.number == number)
            return track;
    log_.tracks.emplace_back();
    log_.tracks.back().number = number;
    return log_.tracks.back();
}

// Tracks follow one another in a session; a gap of at least a session gap
// begins the next session, of data.
void LogParser::buildToc() {
    DiscToc toc;
    int session = 1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const TocRow& row = rows_[i];
        std::string fault;
        if (row.end < row.start)
            fault = "track " + std::to_string(row.track) + " ends before it starts";
        else if (i > 0 && (row.track <= rows_[i - 1].track || row.start <= rows_[i - 1].end))
            fault = "track " + std::to_string(row.track) + " does not follow track " +
                    std::to_string(rows_[i - 1].track);
        else if (i > 0 && row.start != rows_[i - 1].end + 1) {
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
        toc.tracks.push_back(
            TocTrack{static_cast<int>(row.track), row.start, session == 1, session});
    }
    if (!rows_.empty())
        toc.leadOut = rows_.back().end + 1;
    log_.toc = toc;
}

} // namespace

const LoggedTrack* ExtractionLog::track(int number) const {
    for (const LoggedTrack& entry : tracks)
        if (entry.number == number)
            return &entry;
    return nullptr;
}

Outcome readExtractionLog(std::string_view bytes, ExtractionLog& log) {
    return LogParser(log).run(bytes);
}
