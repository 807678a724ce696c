// The command line of one command: positional arguments and --options, the
// output format (--format INDEX, or --bitrate KBPS with --mono) and the tag
// texts (--title, --artist, --album, --genre).
#pragma once

#include "core/outcome.h"
#include "session/plugin_library.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values; // "--title" -> "Intro"
    std::set<std::string> flags;               // "--mono"

    const std::string* value(const std::string& name) const;
};

// valueOptions take the next argument as their value (a one-letter one such as
// "-j" also the rest of its own: "-j8"); flagOptions stand alone.
// "--" ends the options. A usage error for an unknown option or a missing
// value.
Outcome parseArgs(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                  const std::set<std::string>& flagOptions, ParsedArgs& parsed);

extern const std::set<std::string> kFormatOptions; // --format --bitrate
extern const std::set<std::string> kFormatFlags;   // --mono
extern const std::set<std::string> kTagOptions;    // --title --artist --album --genre
// Lets a finished file replace one already there under its name.
constexpr char kOverwriteFlag[] = "--overwrite";

constexpr int32_t kDefaultFormatIndex = 16; // 128 kbit/s stereo

// The format index the options ask for, looked up in the plug-in's own
// catalogue (MVR_GetFormatInfo, as Movrane lists it), for which the plug-in
// is started; the default, without asking, when no option names one. A
// usage error when the options ask for no format of the catalogue; the
// plug-in's failure when it cannot start to be asked.
Outcome formatIndexFromArgs(const ParsedArgs& parsed, PlugInLibrary& plugIn, int32_t& formatIndex);

// "128 kbit/s stereo" for a format of the started plug-in's catalogue.
std::string formatName(const PlugInExports& plugIn, int32_t formatIndex);
