// --accuraterip: each track's checksums are held against the AccurateRip
// database; --accuraterip-url BASE asks another server than AccurateRip's
// own (and asks it without --accuraterip too).
#pragma once

#include "commands/command_line.h"

#include <set>
#include <string>

extern const std::set<std::string> kAccurateRipFlags;   // --accuraterip
extern const std::set<std::string> kAccurateRipOptions; // --accuraterip-url

// The database's folder on the AccurateRip server; the disc's file lies at
// BASE/X/Y/Z/dBAR-....bin (accurateRipFilePath).
constexpr char kAccurateRipServerBase[] = "http://www.accuraterip.com/accuraterip";

struct AccurateRipChoice {
    bool ask = false;
    std::string base; // http:// or https://, without a trailing slash
};

// A usage error for a BASE that is not an http:// or https:// address.
Outcome accurateRipFromArgs(const ParsedArgs& parsed, AccurateRipChoice& choice);

// The options again, for a worker's command line.
void addAccurateRipArgs(const AccurateRipChoice& choice, std::vector<std::string>& args);
