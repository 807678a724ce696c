/*
 * Moves 32-bit settings to and from registry values, least significant byte first, using shifts so
 * that the result does not depend on the host's byte order.
 */
#include "settings_store.h"

uint32_t readSetting(HKEY settingsKey, const char* name) {
    BYTE data[4] = {0, 0, 0, 0};
    DWORD size = sizeof data;
    // Data longer than 4 bytes fails here with ERROR_MORE_DATA and therefore reads as 0.
    if (RegQueryValueExA(settingsKey, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS)
        return 0;
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

void writeSetting(HKEY settingsKey, const char* name, uint32_t value) {
    const BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                          static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    RegSetValueExA(settingsKey, name, 0, REG_DWORD, data, sizeof data);
}
