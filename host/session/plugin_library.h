// Vantrel.dll loaded the way Movrane loads it: by file name, the ten exports
// found by name, MVR_InitPlugInDLL called once and matched at the end.
#pragma once

#include "core/outcome.h"
#include "plugin/exports.h"

#include <string>

class PlugInLibrary {
  public:
    PlugInLibrary() = default;
    ~PlugInLibrary();
    PlugInLibrary(const PlugInLibrary&) = delete;
    PlugInLibrary& operator=(const PlugInLibrary&) = delete;

    // Loads the module (path in UTF-8) and binds its exports.
    Outcome load(const std::string& path);
    // MVR_InitPlugInDLL, once: succeeds at once when it succeeded before; a
    // failure names what to do (usually about BLADEENC.DLL).
    Outcome initialise();
    // Matches a successful initialise() and releases the module.
    void unload();

    const PlugInExports& exports() const { return exports_; }
    bool initialised() const { return initialised_; }
    HMODULE module() const { return module_; }

  private:
    HMODULE module_ = nullptr;
    bool initialised_ = false;
    PlugInExports exports_{};
};

// The folder of vantrel-host.exe (UTF-8), with a trailing backslash.
std::string hostProgramFolder();
