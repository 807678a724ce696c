// The spellings of EAC's log phrases that a log in one language may hold:
// the language's own and English ones (EAC leaves phrases untranslated in
// some languages), each as the reader compares them: full-width letters as
// ASCII, the blanks and colons at its ends left out.
#pragma once

#include "proof/log_phrases.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Full-width forms (U+FF01 to U+FF5E) and the ideographic space as the
// ASCII they stand for; the rest of the UTF-8 text as it is.
std::string foldedLogText(std::string_view utf8);

// `text` begins with `prefix`, ASCII letters in any case.
bool startsWithWords(std::string_view text, std::string_view prefix);

class LogPhraseSet {
  public:
    explicit LogPhraseSet(const LogLanguage* language); // nullptr: English alone

    // The length of the spelling of phrase `id` that `line` begins with, the
    // longest; 0 for none.
    size_t match(std::string_view line, int id) const;
    // Where in `line` a spelling of phrase `id` ends; npos for none.
    size_t findEnd(std::string_view line, int id) const;
    const std::vector<std::string>& spellings(int id) const;

  private:
    void add(const LogLanguage& language);

    std::map<int, std::vector<std::string>> spellings_;
};
