// GetProcAddress with the entry point's real type.
#pragma once

#include <windows.h>

template <typename Fn> Fn lookUpEntryPoint(HMODULE library, const char* name) {
    // GetProcAddress hands back a generic function pointer; the interface
    // that names the entry point fixes its real type.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

template <typename Fn> bool lookUpEntryPoint(HMODULE library, const char* name, Fn& entry) {
    entry = lookUpEntryPoint<Fn>(library, name);
    return entry != nullptr;
}
