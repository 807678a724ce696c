// The five encoder settings and how they are stored: values directly under
// the key the host hands over, each read as up to four little-endian bytes
// of any type and written as a REG_DWORD. The plug-in and a host that edits
// the settings without the dialog share these two functions, so both read
// and write the same bytes. Nothing is cached: every reader asks the
// registry anew.
#pragma once

#include <windows.h>

#include <cstdint>

namespace SettingName {
constexpr const char StereoMode[] = "StereoMode";
constexpr const char Copyright[] = "Copyright";
constexpr const char Crc[] = "CRC";
constexpr const char Original[] = "Original";
constexpr const char Private[] = "Private";
} // namespace SettingName

// Any data of up to 4 bytes, whatever its type, as a little-endian number
// (shorter data is followed by zero bytes); 0 when the value cannot be read.
inline uint32_t readSetting(HKEY settingsKey, const char* name) {
    BYTE data[4] = {0, 0, 0, 0};
    DWORD size = sizeof data;
    if (RegQueryValueExA(settingsKey, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS)
        return 0;
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

// Stores value as a 4-byte REG_DWORD; a failure goes unnoticed.
inline void writeSetting(HKEY settingsKey, const char* name, uint32_t value) {
    const BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                          static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    RegSetValueExA(settingsKey, name, 0, REG_DWORD, data, sizeof data);
}
