#include "base/module_state.h"

#include <windows.h>

// Records our instance handle at process attach and reports success for every
// notification. A library still loaded at detach is left to the process's end.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ModuleState& state = moduleState();
        state.instanceHandle = instance;
        state.libraryHandle = nullptr;
        state.loadCount = 0;
    }
    return TRUE;
}
