/*
 * Builds, for a log's language plus English, the spellings of each phrase in a normalised form,
 * and looks for them in log lines. The constructor gathers the spellings under the phrase number
 * and sorts them longest first, and both lookups rely on that order. Lines are not normalised
 * here: a caller has to pass them through foldedLogText and take off leading blanks itself, or
 * full-width text will not match.
 */
#include "proof/log_phrase_set.h"

#include "sheets/cue_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

char lower(char c) {
    // The cast is needed because std::tolower is undefined for negative values, which UTF-8 bytes
    // are where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

const LogLanguage* englishTable() {
    for (size_t i = 0; i < kLogLanguageCount; ++i)
        if (std::strcmp(kLogLanguages[i].code, "en") == 0)
            return &kLogLanguages[i];
    return nullptr;
}

// As lines are compared: folded, without the blanks and colons EAC puts
// round a phrase.
std::string comparable(std::string_view phrase) {
    const std::string folded = foldedLogText(phrase);
    // Line ends too: some languages' phrases carry one.
    std::string_view text = folded;
    // The unsigned comparison keeps bytes of 0x80 and above, the tails of UTF-8 letters, from
    // being taken for control characters.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    text = trimBlanks(text);
    while (!text.empty() && text.front() == ':')
        text = trimBlanks(text.substr(1));
    while (!text.empty() && text.back() == ':')
        text = trimBlanks(text.substr(0, text.size() - 1));
    return std::string(text);
}

} // namespace

std::string foldedLogText(std::string_view utf8) {
    std::string folded;
    folded.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(utf8[at]); };
        if (i + 2 < utf8.size() && byte(i) == 0xEF &&
            (byte(i + 1) == 0xBC || byte(i + 1) == 0xBD)) {
            // U+FF01..U+FF5E: EF BC 81..BF, EF BD 80..9E; ASCII 0x21..0x7E.
            const unsigned code = (byte(i + 1) - 0xBC) * 64 + (byte(i + 2) & 0x3F);
            // Full-width A is EF BC A1: 0 * 64 + 0x21 gives 0x21, and adding 0x20 gives 0x41, an
            // ASCII A. Codes outside 1 to 0x5E are other characters of the same blocks and are
            // copied byte by byte.
            if (code >= 1 && code <= 0x5E) {
                folded += static_cast<char>(code + 0x20);
                // Two here and one from the loop step over the three bytes.
                i += 2;
                continue;
            }
        }
        if (i + 2 < utf8.size() && byte(i) == 0xE3 && byte(i + 1) == 0x80 && byte(i + 2) == 0x80) {
            folded += ' ';
            i += 2;
            continue;
        }
        folded += utf8[i];
    }
    return folded;
}

bool startsWithWords(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

LogPhraseSet::LogPhraseSet(const LogLanguage* language) {
    if (language != nullptr)
        add(*language);
    // English is added after the log's own language, and skipped when it is that language.
    if (const LogLanguage* english = englishTable(); english != nullptr && english != language)
        add(*english);
    // With the longest first, a phrase that begins with another spelling is not cut short by it.
    // The stable sort keeps the log's own language ahead of English at equal length.
    for (auto& [id, texts] : spellings_)
        std::stable_sort(
            texts.begin(), texts.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void LogPhraseSet::add(const LogLanguage& language) {
    for (size_t i = 0; i < language.phraseCount; ++i) {
        std::string text = comparable(language.phrases[i].text);
        std::vector<std::string>& texts = spellings_[language.phrases[i].id];
        // An empty spelling would be a prefix of every line, so it is dropped.
        if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end())
            texts.push_back(std::move(text));
    }
}

size_t LogPhraseSet::match(std::string_view line, int id) const {
    for (const std::string& text : spellings(id))
        if (startsWithWords(line, text))
            return text.size();
    return 0;
}

// Spellings are tried in turn over the whole line, so a longer one further right wins over a
// shorter one further left.
size_t LogPhraseSet::findEnd(std::string_view line, int id) const {
    for (const std::string& text : spellings(id))
        for (size_t at = 0; at + text.size() <= line.size(); ++at)
            if (startsWithWords(line.substr(at), text))
                return at + text.size();
    return std::string_view::npos;
}

const std::vector<std::string>& LogPhraseSet::spellings(int id) const {
    // Static, so that the reference returned for an unknown phrase stays valid.
    static const std::vector<std::string> none;
    const auto found = spellings_.find(id);
    return found == spellings_.end() ? none : found->second;
}
