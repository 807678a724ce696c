/*
 * Loads the encoder DLL by path, binds its exports into the public call table, and frees the
 * module on destruction.
 */
#include "bladeenc/real_encoder_library.h"

#include "support/test_paths.h"

RealEncoderLibrary::RealEncoderLibrary() {
    const std::string path = realEncoderLibraryPath();
    module_ = LoadLibraryA(path.c_str());
    if (module_ == nullptr) {
        error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    // A failed bind leaves the module loaded; the destructor still frees it.
    if (!bindEncoderEntryPoints(module_, api))
        error_ = path + " lacks one of the five entry points";
}

RealEncoderLibrary::~RealEncoderLibrary() {
    if (module_ != nullptr)
        FreeLibrary(module_);
}
