/*
 * Starts from a zeroed struct, then takes the engine's numbers and homepage from LAME at run time
 * and the rest from constants.
 */
#include "library_version.h"

#include <lame/lame.h>

#include <cstring>

void fillLibraryVersion(EncoderVersion& version) {
    std::memset(&version, 0, sizeof version);
    version.dllMajorVersion = kLibraryMajorVersion;
    version.dllMinorVersion = kLibraryMinorVersion;

    lame_version_t engine{};
    get_lame_version_numerical(&engine);
    version.engineMajorVersion = static_cast<uint8_t>(engine.major);
    version.engineMinorVersion = static_cast<uint8_t>(engine.minor);

    version.releaseDay = kLibraryReleaseDay;
    version.releaseMonth = kLibraryReleaseMonth;
    version.releaseYear = kLibraryReleaseYear;

    const char* homepage = get_lame_url();
    // Stopping one byte short leaves the memset's last zero as terminator.
    std::strncpy(version.homepage, homepage, sizeof version.homepage - 1);
}
