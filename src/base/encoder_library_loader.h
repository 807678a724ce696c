// Loads and releases BLADEENC.DLL under the module's load count.
#pragma once

#include <cstdint>

// 1 when the library is loaded and all five entry points were found, else 0.
int32_t acquireEncoderLibrary();

// 1, except at the call that unloads the library: the release's own result.
int32_t releaseEncoderLibrary();
