// A fresh Vantrel.dll for each test, loaded by path as a host loads it, with
// the encoder library search pointed at one folder of the test double.
#pragma once

#include "fakes/fake_encoder_control.h"
#include "plugin/exports.h"

#include <windows.h>

#include <string>

class PlugInUnderTest {
  public:
    // variant: a folder of fakeEncoderFolder(), or "" for the real library
    // in build\bin.
    explicit PlugInUnderTest(const std::string& encoderVariant = "complete");
    // Unloads the plug-in and any encoder library it left loaded, so that the
    // next test starts from a module that has just been attached.
    ~PlugInUnderTest();
    PlugInUnderTest(const PlugInUnderTest&) = delete;
    PlugInUnderTest& operator=(const PlugInUnderTest&) = delete;

    bool loaded() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const PlugInExports& api() const { return exports_; }

    // Points the DLL search at another folder of the double.
    static void useEncoderVariant(const std::string& variant);

    // The control interface of the double the plug-in has loaded; false when
    // no BLADEENC.DLL is loaded.
    static bool fakeControl(FakeEncoderControl& control);
    static bool encoderLibraryLoaded();

  private:
    HMODULE module_ = nullptr;
    PlugInExports exports_{};
    std::string error_;
};
