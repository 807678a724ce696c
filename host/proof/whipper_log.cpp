/*
 * Turns the text of a log into an ExtractionLog by loading it into libyaml's node tree and picking
 * values out of that tree by key. readWhipperLog sets the form, ripper and version from the first
 * line before it parses, so that its failure messages can name the log's origin. WhipperReader
 * then walks the tree for the date, the table of contents and the tracks, writing into the
 * caller's log. Values it cannot use become warnings on the shared Outcome; only text that is no
 * YAML map, or that yields neither a track nor a table of contents, fails.
 */
#include "proof/whipper_log.h"

#include "core/decimal_digits.h"
#include "core/hex_text.h"
#include "proof/log_phrase_set.h"

#include <yaml.h>

#include <algorithm>

namespace {

// Both the mark that a log is recognised by and the length cut off the first line to reach the
// version.
constexpr char kFirstLine[] = "Log created by: whipper";

// The YAML document as libyaml loads it, freed when it goes.
class YamlDocument {
  public:
    YamlDocument() = default;
    // The document owns memory that libyaml allocated, so a copy would free it twice.
    YamlDocument(const YamlDocument&) = delete;
    YamlDocument& operator=(const YamlDocument&) = delete;
    ~YamlDocument() {
        if (loaded_)
            yaml_document_delete(&document_);
    }

    // Fails with libyaml's reason and where it found it.
    bool load(std::string_view text, std::string& error) {
        yaml_parser_t parser;
        if (yaml_parser_initialize(&parser) == 0) {
            error = "no memory for the YAML parser";
            return false;
        }
        yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size());
        // Loads the first document of the text. Empty text loads too, as a document without a
        // root, which readWhipperLog has to test for.
        loaded_ = yaml_parser_load(&parser, &document_) != 0;
        // The reason lives in the parser, so it is copied out before the parser is deleted.
        // libyaml counts lines from 0, hence the + 1.
        if (!loaded_)
            error = std::string(parser.problem != nullptr ? parser.problem : "not YAML") +
                    " at line " + std::to_string(parser.problem_mark.line + 1);
        yaml_parser_delete(&parser);
        return loaded_;
    }

    yaml_node_t* root() { return yaml_document_get_root_node(&document_); }
    yaml_node_t* node(int index) { return yaml_document_get_node(&document_, index); }

    // Gives empty text for a null node, a list or a map, so lookups can be chained without a test
    // between them. The view points into the document and is valid no longer than it.
    std::string_view scalar(const yaml_node_t* node) const {
        if (node == nullptr || node->type != YAML_SCALAR_NODE)
            return {};
        return std::string_view(reinterpret_cast<const char*>(node->data.scalar.value),
                                node->data.scalar.length);
    }

    // The value of `key` in a mapping; nullptr where there is none.
    yaml_node_t* value(const yaml_node_t* mapping, std::string_view key) {
        // A null mapping is accepted, which lets the result of one lookup be the mapping of the
        // next. Where a key is repeated, the first one is found.
        if (mapping == nullptr || mapping->type != YAML_MAPPING_NODE)
            return nullptr;
        for (yaml_node_pair_t* pair = mapping->data.mapping.pairs.start;
             pair < mapping->data.mapping.pairs.top; ++pair)
            if (scalar(node(pair->key)) == key)
                return node(pair->value);
        return nullptr;
    }

    // Each numbered entry of a mapping ("1:", "2:"), with its number.
    template <typename Visit> void eachNumbered(const yaml_node_t* mapping, Visit visit) {
        if (mapping == nullptr || mapping->type != YAML_MAPPING_NODE)
            return;
        for (yaml_node_pair_t* pair = mapping->data.mapping.pairs.start;
             pair < mapping->data.mapping.pairs.top; ++pair) {
            uint32_t number = 0;
            // Keys that parseDigits refuses, and zero, are passed over without a warning. The
            // visits follow the order of the text, not that of the numbers, and a visitor has no
            // way to stop them.
            if (parseDigits(scalar(node(pair->key)), 2, number) && number > 0)
                visit(static_cast<int>(number), node(pair->value));
        }
    }

  private:
    yaml_document_t document_{};
    bool loaded_ = false;
};

class WhipperReader {
  public:
    // Holds references, so the document, the log and the outcome must outlive the reader.
    WhipperReader(YamlDocument& yaml, ExtractionLog& log, Outcome& outcome)
        : yaml_(yaml), log_(log), outcome_(outcome) {}

    void read(const yaml_node_t* root) {
        const std::string_view date = yaml_.scalar(yaml_.value(root, "Log creation date"));
        // Keeps the day and drops the time after the 'T'. Without a 'T' the whole text stays, and
        // a missing date gives an empty one.
        log_.date = std::string(date.substr(0, date.find('T')));
        readToc(yaml_.value(root, "TOC"));
        yaml_.eachNumbered(yaml_.value(root, "Tracks"),
                           [&](int number, yaml_node_t* entry) { readTrack(number, entry); });
    }

  private:
    // The table is taken whole or not at all: after the first entry that does not fit, the
    // remaining visits do nothing and what was gathered is thrown away.
    void readToc(const yaml_node_t* toc) {
        uint32_t previousEnd = 0;
        bool good = true;
        yaml_.eachNumbered(toc, [&](int number, yaml_node_t* entry) {
            uint32_t start = 0, end = 0;
            if (!good)
                return;
            // Numbers must rise and tracks must not overlap. The first track is not held against
            // previousEnd, so it may start at sector 0. For later ones start > previousEnd also
            // keeps the subtraction for the gap below from wrapping.
            if (!count(entry, "Start sector", start) || !count(entry, "End sector", end) ||
                end < start ||
                (!log_.toc.tracks.empty() &&
                 (number <= log_.toc.tracks.back().number || start <= previousEnd))) {
                outcome_.warnings.push_back("the log's table of contents is not used: track " +
                                            std::to_string(number) + " does not hold together");
                good = false;
                return;
            }
            const int session = log_.toc.tracks.empty()                         ? 1
                                : start - previousEnd - 1 >= kSessionGapSectors ? 2
                                                                                : 1;
            log_.toc.tracks.push_back(TocTrack{number, start, session == 1, session});
            // The end sector belongs to the track: one from 0 to 14999 is 15000 sectors long, and
            // the lead-out would be 15000.
            log_.tocLengths.push_back(end - start + 1);
            previousEnd = end;
            log_.toc.leadOut = end + 1;
        });
        // Both are emptied together, since tocLengths holds one length for each track of the
        // table.
        if (!good) {
            log_.toc = DiscToc{};
            log_.tocLengths.clear();
        }
    }

    void readTrack(int number, const yaml_node_t* entry) {
        if (log_.track(number) != nullptr) {
            outcome_.warnings.push_back("track " + std::to_string(number) +
                                        " is listed twice in the log; the first is taken");
            return;
        }
        log_.tracks.emplace_back();
        // The reference is into log_.tracks, so nothing may be added there while it is in use.
        LoggedTrack& track = log_.tracks.back();
        track.number = number;
        hex(entry, "Copy CRC", track.copyCrc);
        // v1 has to come before v2, because verdict() overwrites what an earlier call left.
        for (const char* version : {"AccurateRip v1", "AccurateRip v2"}) {
            const yaml_node_t* result = yaml_.value(entry, version);
            if (result == nullptr)
                continue;
            // Character 13 is the digit after the 'v' in both names.
            const bool v2 = version[13] == '2';
            hex(result, "Local CRC", v2 ? track.accurateRipV2 : track.accurateRipV1);
            verdict(result, std::string("AccurateRip ") + (v2 ? "v2" : "v1"), track.accurateRip);
        }
    }

    // v2's result is the one told when both are there, as EAC tells it.
    void verdict(const yaml_node_t* result, const std::string& name, LoggedAccurateRip& into) {
        const std::string_view said = yaml_.scalar(yaml_.value(result, "Result"));
        AccurateRipVerdict verdict = AccurateRipVerdict::NotSaid;
        // The exact match is tested first, as its text also begins with "Found" and would
        // otherwise count as not accurate.
        if (startsWithWords(said, "Found, exact match"))
            verdict = AccurateRipVerdict::Accurate;
        else if (startsWithWords(said, "Found"))
            verdict = AccurateRipVerdict::NotAccurate;
        else if (said.find("not present") != std::string_view::npos)
            verdict = AccurateRipVerdict::NotInDatabase;
        // A missing result or unfamiliar wording leaves the earlier verdict standing, so v1's is
        // kept when v2's cannot be told.
        if (verdict == AccurateRipVerdict::NotSaid)
            return;
        // Starts afresh, so that v1's confidence or remote CRC does not linger beside v2's
        // verdict.
        into = LoggedAccurateRip{};
        into.verdict = verdict;
        into.line = name + ": " + std::string(said);
        uint32_t confidence = 0;
        if (count(result, "Confidence", confidence))
            into.confidence = static_cast<int>(confidence);
        std::optional<uint32_t> remote;
        hex(result, "Remote CRC", remote);
        into.databaseValue = remote;
    }

    // Gives false without a warning, and the caller decides what that means: readToc drops the
    // table, verdict leaves the confidence unset.
    bool count(const yaml_node_t* mapping, const char* key, uint32_t& value) {
        return parseDigits(yaml_.scalar(yaml_.value(mapping, key)), 9, value);
    }

    void hex(const yaml_node_t* mapping, const char* key, std::optional<uint32_t>& into) {
        const std::string_view text = yaml_.scalar(yaml_.value(mapping, key));
        // An absent or empty value is no fault and leaves `into` as it was; only text that is
        // there and cannot be parsed is warned of.
        if (text.empty())
            return;
        uint32_t value = 0;
        const bool good = parseHex(text, value);
        if (good)
            into = value;
        else
            outcome_.warnings.push_back("the log's " + std::string(key) + " '" + std::string(text) +
                                        "' is no hex number");
    }

    YamlDocument& yaml_;
    ExtractionLog& log_;
    Outcome& outcome_;
};

} // namespace

bool isWhipperLog(std::string_view text) {
    return startsWithWords(text, kFirstLine);
}

Outcome readWhipperLog(std::string_view text, ExtractionLog& log) {
    log = ExtractionLog{};
    log.form = LogForm::Whipper;
    log.ripper = "whipper";
    // Named as its first line names it, whatever follows.
    std::string_view first = text.substr(0, text.find('\n'));
    // remove_prefix must not be given more than the view holds, and the first line may be shorter
    // than the mark.
    first.remove_prefix(std::min(first.size(), std::string_view(kFirstLine).size()));
    first = trimBlanks(first);
    // The version ends at the first space and is cut at 40 characters: "0.9.0 (internal logger)"
    // gives "0.9.0".
    log.version = std::string(first.substr(0, std::min(first.find(' '), size_t{40})));
    YamlDocument yaml;
    std::string error;
    if (!yaml.load(text, error))
        return Outcome::failure("it is " + logOriginText(log) +
                                "'s log, which is not YAML: " + error);
    Outcome outcome = Outcome::success();
    yaml_node_t* root = yaml.root();
    // Text without content has no root, and a bare value or a list is valid YAML but has no keys
    // to look up.
    if (root == nullptr || root->type != YAML_MAPPING_NODE)
        return Outcome::failure("it is " + logOriginText(log) +
                                "'s log and holds no map of values");
    WhipperReader(yaml, log, outcome).read(root);
    // Either of the two is enough. A table that readToc dropped counts as none.
    if (log.tracks.empty() && log.toc.tracks.empty())
        return Outcome::failure("it is " + logOriginText(log) +
                                "'s log and holds no track or table of contents");
    return outcome;
}
