// The one answer of every reader and opener of the host: whether it went,
// what is wrong when it did not (a sentence for the user), and what the user
// is to be told even when it did: warnings of what may be wrong or lost, and
// notes of what is done as the user would expect but should know (a data
// track skipped). The console prints the two differently. A failure is of a
// file or the system (the command ends with exit code 1), or of the command
// line (exit code 2): a usage error, which points to the help, or a refusal,
// whose sentence says what to do instead.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct Outcome {
    enum class Fault { Run, Usage, Refusal };

    bool ok = false;
    std::string error;                 // empty when ok
    Fault fault = Fault::Run;          // when not ok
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
    static Outcome usageError(std::string error) {
        Outcome outcome = failure(std::move(error));
        outcome.fault = Fault::Usage;
        return outcome;
    }
    static Outcome refusal(std::string error) {
        Outcome outcome = failure(std::move(error));
        outcome.fault = Fault::Refusal;
        return outcome;
    }

    bool ofCommandLine() const { return !ok && fault != Fault::Run; }

    // The same answer, its error after `context` ("rip: ").
    Outcome within(const std::string& context) const {
        Outcome outcome = *this;
        if (!ok)
            outcome.error = context + error;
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
