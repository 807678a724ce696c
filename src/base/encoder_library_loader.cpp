#include "base/encoder_library_loader.h"

#include "base/module_state.h"

int32_t acquireEncoderLibrary() {
    ModuleState& state = moduleState();
    if (state.libraryHandle == nullptr) {
        // The host's library search decides where BLADEENC.DLL comes from
        // (beside the host's program file, or on PATH).
        state.libraryHandle = LoadLibraryA(kEncoderLibraryName);
        if (state.libraryHandle == nullptr)
            return 0;
    }
    if (!bindEncoderEntryPoints(state.libraryHandle, state.encoderApi)) {
        // Only reachable on the call that loaded the library: the same names
        // give the same answer in a library that is already loaded.
        FreeLibrary(state.libraryHandle);
        state.libraryHandle = nullptr;
        state.encoderApi = EncoderEntryPoints{};
        return 0;
    }
    ++state.loadCount;
    return 1;
}

int32_t releaseEncoderLibrary() {
    ModuleState& state = moduleState();
    if (state.libraryHandle == nullptr)
        return 1;
    if (--state.loadCount != 0)
        return 1;
    const BOOL released = FreeLibrary(state.libraryHandle);
    state.libraryHandle = nullptr;
    state.encoderApi = EncoderEntryPoints{};
    return released; // the platform's own result, passed on unchanged
}
