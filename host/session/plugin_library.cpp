/*
 * Holds the plug-in module and its bound exports through load, initialise and unload, in that
 * order. The initialised_ flag pairs one successful plug-in start with one close, and the
 * destructor runs the same unload.
 */
#include "session/plugin_library.h"

#include "platform/program_path.h"
#include "platform/system_path.h"
#include "platform/unicode_text.h"

PlugInLibrary::~PlugInLibrary() {
    unload();
}

// The plug-in's close comes first, as its code is gone once the module is freed. Clearing the
// members makes a second call harmless and leaves no pointers into the freed module.
void PlugInLibrary::unload() {
    if (initialised_)
        exports_.closePlugInDll();
    initialised_ = false;
    if (module_ != nullptr)
        FreeLibrary(module_);
    module_ = nullptr;
    exports_ = PlugInExports{};
}

Outcome PlugInLibrary::load(const std::string& path) {
    module_ = LoadLibraryW(systemPath(path).c_str());
    if (module_ == nullptr)
        return Outcome::failure("cannot load " + path + " (Windows error " +
                                std::to_string(GetLastError()) + ")");
    // The binder gives the missing export's name, or null when all were found. On failure the
    // module stays held until unload.
    if (const char* missing = bindPlugInExports(module_, exports_))
        return Outcome::failure(std::string("the plug-in has no entry point ") + missing);
    return Outcome::success();
}

Outcome PlugInLibrary::initialise() {
    if (initialised_)
        return Outcome::success();
    // Only 1 means success. After a failure the flag stays false, so a later call tries again and
    // unload skips the close.
    if (exports_.initPlugInDll() != 1)
        return Outcome::failure(
            "the plug-in could not load its encoder library BLADEENC.DLL, or the library "
            "lacks an entry point: put BLADEENC.DLL beside vantrel-host.exe or on PATH");
    initialised_ = true;
    return Outcome::success();
}

std::string hostProgramFolder() {
    const std::string file = utf8Of(modulePath());
    const size_t slash = file.find_last_of("\\/");
    // The separator is kept, so a file name can be appended directly: "C:\Tools\vantrel-host.exe"
    // gives "C:\Tools\".
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}
