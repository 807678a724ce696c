/*
 * Turns the parsed options into an AccurateRipChoice with a checked, normalised base address, and
 * writes such a choice back as arguments that parse to the same choice.
 */
#include "commands/accuraterip_option.h"

#include <cctype>

namespace {

constexpr char kAskFlag[] = "--accuraterip";
constexpr char kBaseOption[] = "--accuraterip-url";

bool startsWithNoCase(const std::string& text, const std::string& start) {
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != start[i])
            return false;
    return true;
}

// "http://host..." or "https://host...", with a host.
bool isWebAddress(const std::string& text) {
    for (const std::string scheme : {"http://", "https://"})
        if (startsWithNoCase(text, scheme) && text.size() > scheme.size() &&
            text[scheme.size()] != '/')
            return true;
    return false;
}

} // namespace

const std::set<std::string> kAccurateRipFlags = {kAskFlag};
const std::set<std::string> kAccurateRipOptions = {kBaseOption};

Outcome accurateRipFromArgs(const ParsedArgs& parsed, AccurateRipChoice& choice) {
    const std::string* base = parsed.value(kBaseOption);
    choice.ask = parsed.flags.count(kAskFlag) != 0 || base != nullptr;
    choice.base = base != nullptr ? *base : kAccurateRipServerBase;
    if (!isWebAddress(choice.base))
        return Outcome::usageError(std::string(kBaseOption) +
                                   " takes an http:// or https:// address, not '" + choice.base +
                                   "'");
    while (choice.base.back() == '/')
        choice.base.pop_back();
    return Outcome::success();
}

void addAccurateRipArgs(const AccurateRipChoice& choice, std::vector<std::string>& args) {
    if (!choice.ask)
        return;
    // The address alone is enough, since accurateRipFromArgs sets ask whenever it is given.
    args.push_back(kBaseOption);
    args.push_back(choice.base);
}
