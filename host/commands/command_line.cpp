/*
 * Sorts a command's arguments into positionals, values and flags, and turns the format options
 * into an index of the plug-in's catalogue. parseArgs knows no option itself: the caller's two
 * sets decide what is a value option and what a flag. formatIndexFromArgs works on the ParsedArgs
 * that came out, and starts the plug-in only when an option names a format.
 */
#include "commands/command_line.h"

#include "commands/commands.h"

#include <cstdlib>

const std::set<std::string> kFormatOptions = {"--format", "--bitrate"};
const std::set<std::string> kFormatFlags = {"--mono"};
const std::set<std::string> kTagOptions = {"--title", "--artist", "--album", "--genre"};

const std::string* ParsedArgs::value(const std::string& name) const {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

Outcome parseArgs(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                  const std::set<std::string>& flagOptions, ParsedArgs& parsed) {
    parsed = ParsedArgs{};
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A one-letter option ("-j") takes its value as the next argument or
        // joined to it ("-j8").
        const std::string letter = arg.substr(0, 2);
        // For "-j8" the letter is "-j" and the value "8". The size test leaves a bare "-j" to the
        // branch that takes the next argument, and the test for a second dash keeps long options
        // out.
        if (!optionsEnded && arg.size() > 2 && arg[1] != '-' && valueOptions.count(letter) != 0) {
            parsed.values[letter] = arg.substr(2);
            continue;
        }
        const bool named = valueOptions.count(arg) != 0 || flagOptions.count(arg) != 0;
        // Only a leading "--" or a name in one of the sets makes an option, so "-" alone or an
        // unlisted "-x" counts as a positional argument. After "--" everything does, which lets a
        // file name begin with dashes.
        if (optionsEnded || arg.size() < 2 || (arg.compare(0, 2, "--") != 0 && !named)) {
            parsed.positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (valueOptions.count(arg) != 0) {
            if (i + 1 >= args.size())
                return Outcome::usageError(arg + " needs a value");
            // The next argument is taken whatever it looks like, even "--mono", and the index
            // moves past it. An option given twice keeps its last value.
            parsed.values[arg] = args[++i];
        } else if (flagOptions.count(arg) != 0) {
            parsed.flags.insert(arg);
        } else {
            return Outcome::usageError("unknown option " + arg);
        }
    }
    return Outcome::success();
}

namespace {

bool parseInteger(const std::string& text, long& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character that is no digit: "128" ends on the terminator and
    // passes, "128k" ends on the k and fails. value is overwritten either way, so callers must
    // look at the result first.
    return *end == '\0';
}

// The bitrates of the catalogue by format index, in kbit/s.
std::vector<long> catalogueBitrates(const PlugInExports& plugIn) {
    std::vector<long> bitrates;
    FormatInfo info{};
    // The count so far doubles as the next index to ask for; the first index the plug-in does not
    // answer with 1 ends the list.
    while (plugIn.getFormatInfo(0, static_cast<int32_t>(bitrates.size()), &info) == 1)
        bitrates.push_back(info.bytesPerSecond / kBytesPerSecondPerKbps);
    return bitrates;
}

} // namespace

Outcome formatIndexFromArgs(const ParsedArgs& parsed, PlugInLibrary& plugIn, int32_t& formatIndex) {
    const std::string* index = parsed.value("--format");
    const std::string* bitrate = parsed.value("--bitrate");
    const bool mono = parsed.flags.count("--mono") != 0;
    // Checked before the plug-in is started, so contradictory options are refused without loading
    // anything further.
    if (index != nullptr && (bitrate != nullptr || mono))
        return Outcome::usageError("--format already names bitrate and mode: give it alone, or "
                                   "use --bitrate with --mono");
    if (index == nullptr && bitrate == nullptr && !mono) {
        formatIndex = kDefaultFormatIndex;
        return Outcome::success();
    }
    const Outcome started = startPlugIn(plugIn);
    if (!started.ok)
        return started;
    const std::vector<long> bitrates = catalogueBitrates(plugIn.exports());
    const long formatCount = static_cast<long>(bitrates.size());
    if (index != nullptr) {
        long value = 0;
        if (!parseInteger(*index, value) || value < 0 || value >= formatCount)
            return Outcome::usageError("--format takes a format index from 0 to " +
                                       std::to_string(formatCount - 1) +
                                       " ('vantrel-host info' lists them), not '" + *index + "'");
        formatIndex = static_cast<int32_t>(value);
        return Outcome::success();
    }
    // --mono without --bitrate keeps the default format's bitrate and changes only the mode.
    long kbps = formatCount > kDefaultFormatIndex ? bitrates[kDefaultFormatIndex] : 0;
    if (bitrate != nullptr) {
        std::string rates;
        // Steps over every second index, so a bitrate whose two modes stand side by side is listed
        // once.
        for (long i = 0; i < formatCount; i += 2)
            rates += (rates.empty() ? "" : " ") + std::to_string(bitrates[i]);
        bool known = parseInteger(*bitrate, kbps);
        // Stays -1 when the text is no number or matches no listed bitrate; both end in the same
        // usage error.
        int entry = -1;
        for (long i = 0; known && i < formatCount; i += 2)
            if (bitrates[i] == kbps)
                entry = static_cast<int>(i);
        if (entry < 0)
            return Outcome::usageError("--bitrate takes one of " + rates + " (kbit/s), not '" +
                                       *bitrate + "'");
    }
    // Bitrate and mode must both match: 128 without --mono finds the stereo entry, index 16, and
    // with --mono the entry of the same bitrate that is not stereo.
    for (int32_t i = 0; i < formatCount; ++i)
        if (bitrates[i] == kbps && formatIsStereo(i) != mono)
            formatIndex = i;
    return Outcome::success();
}

// The bitrate comes from the plug-in's record, the mode from the index alone.
std::string formatName(const PlugInExports& plugIn, int32_t formatIndex) {
    FormatInfo info{};
    plugIn.getFormatInfo(0, formatIndex, &info);
    return std::to_string(info.bytesPerSecond / kBytesPerSecondPerKbps) + " kbit/s " +
           (formatIsStereo(formatIndex) ? "stereo" : "mono");
}
