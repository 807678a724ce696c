#include "real_encoder_library.h"

#include "../../src/encoder/entry_point_lookup.h"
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
    if (!lookUpEntryPoint(module_, kBeInitStreamName, initStream) ||
        !lookUpEntryPoint(module_, kBeEncodeChunkName, encodeChunk) ||
        !lookUpEntryPoint(module_, kBeDeinitStreamName, deinitStream) ||
        !lookUpEntryPoint(module_, kBeCloseStreamName, closeStream) ||
        !lookUpEntryPoint(module_, kBeVersionName, version))
        error_ = path + " lacks one of the five entry points";
}

RealEncoderLibrary::~RealEncoderLibrary() {
    if (module_ != nullptr)
        FreeLibrary(module_);
}
