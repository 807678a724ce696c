// The five encoder settings, stored as values directly under the host's key.
// Nothing is cached: every reader asks the registry anew.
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
uint32_t readSetting(HKEY settingsKey, const char* name);

// Stores value as a 4-byte REG_DWORD; a failure goes unnoticed.
void writeSetting(HKEY settingsKey, const char* name, uint32_t value);
