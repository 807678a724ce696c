// Vantrel.dll loaded the way Movrane loads it: by file name, the ten exports
// found by name, MVR_InitPlugInDLL called once and matched at the end.
#pragma once

#include "plugin/exports.h"

#include <string>

class PlugInLibrary {
  public:
    PlugInLibrary() = default;
    ~PlugInLibrary();
    PlugInLibrary(const PlugInLibrary&) = delete;
    PlugInLibrary& operator=(const PlugInLibrary&) = delete;

    // Loads the module (path in UTF-8) and its exports; on failure error()
    // says what went wrong.
    bool load(const std::string& path);
    // MVR_InitPlugInDLL, once: true at once when it succeeded before. On
    // failure error() says why (usually BLADEENC.DLL).
    bool initialise();
    // Matches a successful initialise() and releases the module.
    void unload();

    const PlugInExports& exports() const { return exports_; }
    bool initialised() const { return initialised_; }
    const std::string& error() const { return error_; }

  private:
    HMODULE module_ = nullptr;
    bool initialised_ = false;
    PlugInExports exports_{};
    std::string error_;
};

// The folder of vantrel-host.exe (UTF-8), with a trailing backslash.
std::string hostProgramFolder();
