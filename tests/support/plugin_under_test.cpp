/*
 * Loads the plug-in and binds its exports on construction, and undoes the process-wide loader
 * state on destruction. The DLL search folder and the loaded encoder are shared by the whole
 * process, so two live instances would disturb each other.
 */
#include "support/plugin_under_test.h"

#include "support/test_paths.h"

PlugInUnderTest::PlugInUnderTest(const std::string& encoderVariant) {
    // Must come before the load, so that an encoder lookup from then on uses this folder.
    useEncoderVariant(encoderVariant);
    const std::string path = vantrelDllPath();
    module_ = LoadLibraryA(path.c_str());
    if (module_ == nullptr) {
        error_ = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
        return;
    }
    if (const char* missing = bindPlugInExports(module_, exports_))
        error_ = std::string("the plug-in has no entry point ") + missing;
}

PlugInUnderTest::~PlugInUnderTest() {
    if (module_ != nullptr)
        FreeLibrary(module_);
    // GetModuleHandleA adds no reference, so each pass drops one until the library is gone.
    while (HMODULE leftOver = GetModuleHandleA(kEncoderLibraryName))
        FreeLibrary(leftOver);
    SetDllDirectoryA(nullptr);
}

void PlugInUnderTest::useEncoderVariant(const std::string& variant) {
    SetDllDirectoryA((variant.empty() ? binFolder() : fakeEncoderFolder(variant)).c_str());
}

bool PlugInUnderTest::encoderLibraryLoaded() {
    return GetModuleHandleA(kEncoderLibraryName) != nullptr;
}

bool PlugInUnderTest::fakeControl(FakeEncoderControl& control) {
    const HMODULE fake = GetModuleHandleA(kEncoderLibraryName);
    return fake != nullptr && bindFakeEncoderControl(fake, control);
}
