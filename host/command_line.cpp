/*
 * Sorts an argument list into option values, flags and positionals, then works out a format index
 * from the result. parseArgs knows only the option names its caller passes in, so
 * formatIndexFromArgs finds its options only if kFormatOptions and kFormatFlags were among them.
 * Both report bad input by returning false with a message in error.
 */
#include "command_line.h"

#include "../src/base/format_catalogue.h"

#include <cstdlib>

const std::set<std::string> kFormatOptions = {"--format", "--bitrate"};
const std::set<std::string> kFormatFlags = {"--mono"};
const std::set<std::string> kTagOptions = {"--title", "--artist", "--album", "--genre"};

// Null means the option was not given; an empty value still yields a pointer.
const std::string* ParsedArgs::value(const std::string& name) const {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

bool parseArgs(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
               const std::set<std::string>& flagOptions, ParsedArgs& parsed, std::string& error) {
    parsed = ParsedArgs{};
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A one-letter option ("-j") takes its value as the next argument or
        // joined to it ("-j8").
        const std::string letter = arg.substr(0, 2);
        if (!optionsEnded && arg.size() > 2 && arg[1] != '-' && valueOptions.count(letter) != 0) {
            parsed.values[letter] = arg.substr(2);
            continue;
        }
        const bool named = valueOptions.count(arg) != 0 || flagOptions.count(arg) != 0;
        // An unknown single-dash argument such as "-x", a lone "-" and an empty string count as
        // positionals; an unknown name is an error only when it starts with "--". After "--"
        // everything is positional, a second "--" included.
        if (optionsEnded || arg.size() < 2 || (arg.compare(0, 2, "--") != 0 && !named)) {
            parsed.positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (valueOptions.count(arg) != 0) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--title --mono" sets the title
            // to "--mono". A repeated option keeps its last value.
            parsed.values[arg] = args[++i];
        } else if (flagOptions.count(arg) != 0) {
            parsed.flags.insert(arg);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

namespace {

bool parseInteger(const std::string& text, long& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol stops at the first character it cannot use, so "12x" fails the end test. A number too
    // big for long is clamped, and the caller's range or table check then rejects it.
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

} // namespace

bool formatIndexFromArgs(const ParsedArgs& parsed, int32_t& formatIndex, std::string& error) {
    const std::string* index = parsed.value("--format");
    const std::string* bitrate = parsed.value("--bitrate");
    const bool mono = parsed.flags.count("--mono") != 0;
    if (index != nullptr) {
        long value = 0;
        if (bitrate != nullptr || mono) {
            error = "--format already names bitrate and mode: give it alone, or use --bitrate "
                    "with --mono";
            return false;
        }
        if (!parseInteger(*index, value) || value < 0 || value >= kFormatCount) {
            error = "--format takes a format index from 0 to 27 ('vantrel-host info' lists "
                    "them), not '" +
                    *index + "'";
            return false;
        }
        formatIndex = static_cast<int32_t>(value);
        return true;
    }
    // Without --bitrate the default format's rate stands, so --mono alone picks the mono format at
    // that rate.
    long kbps = BitrateTable[kDefaultFormatIndex / 2];
    if (bitrate != nullptr) {
        std::string rates;
        for (uint16_t rate : BitrateTable)
            rates += (rates.empty() ? "" : " ") + std::to_string(rate);
        bool known = parseInteger(*bitrate, kbps);
        int entry = -1;
        for (int i = 0; known && i < kFormatCount / 2; ++i)
            if (BitrateTable[i] == kbps)
                entry = i;
        if (entry < 0) {
            error = "--bitrate takes one of " + rates + " (kbit/s), not '" + *bitrate + "'";
            return false;
        }
    }
    // Each bitrate has two neighbouring indexes, stereo then mono: table entry 3 gives 6, or 7
    // with --mono.
    for (int32_t i = 0; i < kFormatCount; i += 2)
        if (BitrateTable[i / 2] == kbps)
            formatIndex = i + (mono ? 1 : 0);
    return true;
}

std::string formatName(int32_t formatIndex) {
    return std::to_string(formatBitrate(formatIndex)) + " kbit/s " +
           (formatIsStereo(formatIndex) ? "stereo" : "mono");
}
