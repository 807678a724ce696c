// The phrases EAC writes in its extraction logs, in every language it ships,
// by EAC's own phrase numbers: the table is made at build time from
// third_party/eac-log-phrases by scripts/make-log-phrases.
#pragma once

#include <cstddef>
#include <string_view>

struct LogPhraseSpelling {
    int id;           // EAC's number of the phrase: the same in every language
    const char* text; // UTF-8, with the blanks EAC indents it by
};

struct LogLanguage {
    const char* code;            // "de"
    const char* name;            // "Deutsch"
    const char* englishName;     // "German"
    int ansiCodePage;            // what EAC before 0.99 wrote its logs in
    const char* const* openings; // how a log's second line begins
    size_t openingCount;
    const LogPhraseSpelling* phrases; // by number; a phrase may have several spellings
    size_t phraseCount;
};

extern const LogLanguage kLogLanguages[];
extern const size_t kLogLanguageCount;

// EAC's numbers of the phrases the log reader looks for.
namespace eac_phrase {
constexpr int Yes = 15;
constexpr int No = 16;
constexpr int RangeStatus = 1210;
constexpr int TrackWord = 1226;
constexpr int IndexWord = 1230;
constexpr int AccurateRipSummary = 1275;
constexpr int SummaryNotComplete = 1276;
constexpr int SummaryAccurate = 1277;
constexpr int SummaryNotAccurate = 1278;
constexpr int SummaryNotPresent = 1279;
constexpr int NotFullyRipped = 1280;
constexpr int Accurate = 1281;
constexpr int NotAccurate = 1282;
constexpr int NotPresent = 1283;
constexpr int TestCrc = 1271;
constexpr int CopyCrc = 1272;
constexpr int Opening = 1274;
constexpr int Toc = 1289;
constexpr int CannotBeVerified = 1330;
constexpr int AccurateRipReturned = 1331;
constexpr int Confidence = 1332;
constexpr int SummaryCannotBeVerified = 1337;
constexpr int NullSamplesInCrc = 1338;
constexpr int ExactAudioCopy = 1288;
} // namespace eac_phrase
