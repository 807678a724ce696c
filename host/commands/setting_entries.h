// The five encoder settings under the host's key as the user reads them:
// each value's name and what its two values mean.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

struct SettingEntry {
    const char* name;
    const char* offMeaning;
    const char* onMeaning;
};

extern const SettingEntry kSettingEntries[5];

// "StereoMode = 0  (joint stereo)", as the plug-in reads the value: any
// nonzero value counts as on.
std::string settingLine(HKEY key, const SettingEntry& entry);
