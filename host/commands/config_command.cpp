// vantrel-host config [NAME=VALUE ...]: the five encoder settings under the
// host's key, shown or set without the dialog.
#include "commands/commands.h"

#include "commands/setting_entries.h"
#include "console/console_messages.h"
#include "session/settings_key.h"
#include "plugin/settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// By its text: the table's names live in another file than this one's.
bool isStereoMode(const SettingEntry& entry) {
    return std::strcmp(entry.name, SettingName::StereoMode) == 0;
}

std::string lower(const std::string& text) {
    std::string result = text;
    // tolower is defined only for unsigned char values and EOF, so a byte above 127 has to be cast
    // before the call.
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Compares in lower case, so "Joint" and "ON" work. The plain words hold for StereoMode too, where
// "on" gives 1 just as "two-channel" does. On failure value is left as it was.
bool parseSettingValue(const SettingEntry& entry, const std::string& text, uint32_t& value) {
    const std::string word = lower(text);
    if (word == "0" || word == "off" || word == "no" || word == "false") {
        value = 0;
    } else if (word == "1" || word == "on" || word == "yes" || word == "true") {
        value = 1;
    } else if (isStereoMode(entry) && word == "joint") {
        value = 0;
    } else if (isStereoMode(entry) && word == "two-channel") {
        value = 1;
    } else {
        return false;
    }
    return true;
}

// The pointer refers to the entry inside kSettingEntries, not to a copy; null means no entry has
// that name.
const SettingEntry* findSetting(const std::string& name) {
    for (const SettingEntry& entry : kSettingEntries)
        if (lower(entry.name) == lower(name))
            return &entry;
    return nullptr;
}

void showSettings(const HostSettingsKey& key) {
    printOut("Settings key: %s\n", key.displayName().c_str());
    for (const SettingEntry& entry : kSettingEntries)
        printOut("  %s\n", settingLine(key.get(), entry).c_str());
}

} // namespace

// Runs in two passes: each argument is turned into a Change, then the key is opened and the
// changes are written. Without arguments the list stays empty and the settings are only shown.
int runConfigCommand(const Args& args) {
    struct Change {
        const SettingEntry* entry;
        uint32_t value;
    };
    // Kept in the order given, so of two values for one name the later is written last and stays.
    std::vector<Change> changes;
    for (const std::string& arg : args) {
        // The first equals sign divides: "CRC=on" gives "CRC" and "on", and any further one
        // belongs to the value. An argument without one gets a null entry and so the same error as
        // an unknown name.
        const size_t equals = arg.find('=');
        const SettingEntry* entry =
            equals == std::string::npos ? nullptr : findSetting(arg.substr(0, equals));
        if (entry == nullptr)
            return usageError("config: '" + arg +
                              "' is not NAME=VALUE with NAME one of StereoMode, Copyright, CRC, "
                              "Original, Private");
        uint32_t value = 0;
        // Past the null check the argument is sure to hold an equals sign, so the text after it
        // can be cut out; it may be empty, which is refused.
        if (!parseSettingValue(*entry, arg.substr(equals + 1), value))
            return usageError(
                std::string("config: ") + entry->name + " takes " +
                (isStereoMode(*entry) ? "joint or two-channel (0 or 1)" : "on or off (1 or 0)") +
                ", not '" + arg.substr(equals + 1) + "'");
        changes.push_back(Change{entry, value});
    }
    HostSettingsKey key;
    const Outcome opened = key.open();
    if (!opened.ok)
        return exitAfter(opened);
    // All arguments are checked before the first write, so a typo changes nothing.
    for (const Change& change : changes)
        writeSetting(key.get(), change.entry->name, change.value);
    // Built from the open key after the writes, not from the arguments.
    showSettings(key);
    return kExitOk;
}
