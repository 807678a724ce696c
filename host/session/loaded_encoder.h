// Which BLADEENC.DLL the plug-in really loaded: the module this process holds
// under that name once MVR_InitPlugInDLL has succeeded, where Windows found
// it, what its beVersion reports and whether it is Vantrel's own build.
#pragma once

#include "encoder/encoder_library.h"

#include <string>

struct LoadedEncoderLibrary {
    std::wstring path; // the module's full path
    bool hasVersionEntry = false;
    EncoderVersion version{};    // what beVersion filled in
    bool isVantrelBuild = false; // its version resource's ProductName is "Vantrel"
    std::string fileVersion;     // "1.2.0.3" from the version resource; "" without one
};

// False when the process holds no module of that name.
bool findLoadedEncoderLibrary(LoadedEncoderLibrary& library);
