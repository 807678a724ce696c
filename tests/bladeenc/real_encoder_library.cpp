#include "bladeenc/real_encoder_library.h"

#include "support/test_paths.h"

std::string realEncoderLibraryPath() {
    const std::string plugIn = vantrelDllPath();
    return plugIn.substr(0, plugIn.find_last_of('\\') + 1) + kEncoderLibraryName;
}

RealEncoderLibrary::RealEncoderLibrary() {
    const std::string path = realEncoderLibraryPath();
    module_ = LoadLibraryA(path.c_str());
    if (module_ == nullptr) {
        error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    if (!bindEncoderEntryPoints(module_, api))
        error_ = path + " lacks one of the five entry points";
}

RealEncoderLibrary::~RealEncoderLibrary() {
    if (module_ != nullptr)
        FreeLibrary(module_);
}
