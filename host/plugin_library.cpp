/*
 * Loads the plug-in, binds its entry points and keeps it until unload or destruction; initialise
 * needs a load that succeeded, since it calls through the bound pointers.
 */
#include "plugin_library.h"

PlugInLibrary::~PlugInLibrary() {
    unload();
}

// The plug-in's own close runs only after a successful init, and before FreeLibrary, since its
// code lies in the module. Clearing the fields makes a second call do nothing.
void PlugInLibrary::unload() {
    if (initialised_)
        exports_.closePlugInDll();
    initialised_ = false;
    if (module_ != nullptr)
        FreeLibrary(module_);
    module_ = nullptr;
    exports_ = PlugInExports{};
}

bool PlugInLibrary::load(const std::string& path) {
    module_ = LoadLibraryA(path.c_str());
    if (module_ == nullptr) {
        error_ = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // A module lacking an entry point stays loaded until unload frees it.
    const char* missing = bindPlugInExports(module_, exports_);
    if (missing != nullptr && error_.empty())
        error_ = std::string("the plug-in has no entry point ") + missing;
    return missing == nullptr;
}

bool PlugInLibrary::initialise() {
    if (exports_.initPlugInDll() != 1) {
        error_ = "the plug-in could not load its encoder library BLADEENC.DLL, or the library "
                 "lacks an entry point: put BLADEENC.DLL beside vantrel-host.exe or on PATH";
        return false;
    }
    initialised_ = true;
    return true;
}

std::string hostProgramFolder() {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    const size_t slash = folder.find_last_of("\\/");
    // The slash is kept, so a file name can be appended directly.
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}
