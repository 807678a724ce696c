// The one answer of every reader and opener of the host: whether it went,
// what is wrong when it did not (a sentence for the user), and what the user
// is to be told even when it did: warnings of what may be wrong or lost, and
// notes of what is done as the user would expect but should know (a data
// track skipped). The console prints the two differently.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct Outcome {
    bool ok = false;
    std::string error;                 // empty when ok
    std::vector<std::string> warnings; // not fatal
    std::vector<std::string> notes;    // nothing wrong

    static Outcome success() {
        Outcome outcome;
        outcome.ok = true;
        return outcome;
    }
    static Outcome failure(std::string error) {
        Outcome outcome;
        outcome.error = std::move(error);
        return outcome;
    }

    // Takes on what a step of this work tells the user, after what is here.
    void addNotices(const Outcome& step) {
        warnings.insert(warnings.end(), step.warnings.begin(), step.warnings.end());
        notes.insert(notes.end(), step.notes.begin(), step.notes.end());
    }

    // Every warning, then every note, as the user is told them.
    std::vector<std::string> notices() const {
        std::vector<std::string> all = warnings;
        all.insert(all.end(), notes.begin(), notes.end());
        return all;
    }

    // The warnings as one sentence: "a; b"; empty when there are none.
    std::string warningText() const {
        std::string text;
        for (const std::string& warning : warnings)
            text += (text.empty() ? "" : "; ") + warning;
        return text;
    }
};
