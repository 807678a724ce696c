/*
 * Turns one encoder setting, read from the registry key, into a line of text, with a table that
 * gives the words for zero and nonzero.
 */
#include "commands/setting_entries.h"

#include "plugin/settings.h"

#include <cstdio>

const SettingEntry kSettingEntries[5] = {
    {SettingName::StereoMode, "joint stereo", "two-channel stereo"},
    {SettingName::Copyright, "off", "on"},
    {SettingName::Crc, "off", "on"},
    {SettingName::Original, "off", "on"},
    {SettingName::Private, "off", "on"},
};

std::string settingLine(HKEY key, const SettingEntry& entry) {
    const uint32_t value = readSetting(key, entry.name);
    char line[96];
    // StereoMode, the longest name with ten letters, sets the width that lines up the equals
    // signs.
    std::snprintf(line, sizeof line, "%-10s = %lu  (%s)", entry.name,
                  static_cast<unsigned long>(value),
                  value != 0 ? entry.onMeaning : entry.offMeaning);
    return line;
}
