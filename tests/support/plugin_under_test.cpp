#include "plugin_under_test.h"

#include "test_paths.h"
#include "../../src/encoder/entry_point_lookup.h"

PlugInUnderTest::PlugInUnderTest(const std::string& encoderVariant) {
    useEncoderVariant(encoderVariant);
    loaded_ = library_.load(vantrelDllPath());
}

PlugInUnderTest::~PlugInUnderTest() {
    library_.unload();
    while (HMODULE leftOver = GetModuleHandleA(kEncoderLibraryName))
        FreeLibrary(leftOver);
    SetDllDirectoryA(nullptr);
}

void PlugInUnderTest::useEncoderVariant(const std::string& variant) {
    if (variant.empty()) {
        std::string bin = vantrelDllPath();
        SetDllDirectoryA(bin.substr(0, bin.find_last_of('\\')).c_str());
    } else {
        SetDllDirectoryA(fakeEncoderFolder(variant).c_str());
    }
}

bool PlugInUnderTest::encoderLibraryLoaded() {
    return GetModuleHandleA(kEncoderLibraryName) != nullptr;
}

bool PlugInUnderTest::fakeControl(FakeEncoderControl& control) {
    const HMODULE fake = GetModuleHandleA(kEncoderLibraryName);
    if (fake == nullptr)
        return false;
    return lookUpEntryPoint(fake, "fake_Reset", control.reset) &&
           lookUpEntryPoint(fake, "fake_SetInitOutputs", control.setInitOutputs) &&
           lookUpEntryPoint(fake, "fake_PushResult", control.pushResult) &&
           lookUpEntryPoint(fake, "fake_SetEncodePolicy", control.setEncodePolicy) &&
           lookUpEntryPoint(fake, "fake_SetFlushOutput", control.setFlushOutput) &&
           lookUpEntryPoint(fake, "fake_SetVersion", control.setVersion) &&
           lookUpEntryPoint(fake, "fake_SetRecordSamples", control.setRecordSamples) &&
           lookUpEntryPoint(fake, "fake_CallCount", control.callCount) &&
           lookUpEntryPoint(fake, "fake_GetCall", control.getCall) &&
           lookUpEntryPoint(fake, "fake_GetCallSamples", control.getCallSamples) &&
           lookUpEntryPoint(fake, "fake_OpenStreams", control.openStreams) &&
           lookUpEntryPoint(fake, "fake_ContractViolations", control.contractViolations) &&
           lookUpEntryPoint(fake, "fake_SetExactInitOutputs", control.setExactInitOutputs) &&
           lookUpEntryPoint(fake, "fake_SetLogCalls", control.setLogCalls);
}
