// The module-wide state: our instance handle, the encoder library under its
// load count, and the library's five entry points. The only global of the module.
#pragma once

#include "encoder/entry_points.h"

#include <windows.h>

#include <cstdint>

struct ModuleState {
    HINSTANCE instanceHandle;
    HMODULE libraryHandle; // null exactly while loadCount is 0
    int32_t loadCount;
    EncoderEntryPoints encoderApi; // valid only while libraryHandle is not null
};

ModuleState& moduleState();

inline bool encoderLibraryLoaded() {
    return moduleState().libraryHandle != nullptr;
}
inline const EncoderEntryPoints& encoderApi() {
    return moduleState().encoderApi;
}
