// A fresh Vantrel.dll for each test, loaded by path as a host loads it, with
// the encoder library search pointed at one folder of the test double.
#pragma once

#include "../../host/plugin_library.h"
#include "../fakes/fake_encoder_control.h"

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

    bool loaded() const { return loaded_; }
    const std::string& error() const { return library_.error(); }
    const PlugInExports& api() const { return library_.exports(); }

    // Points the DLL search at another folder of the double.
    static void useEncoderVariant(const std::string& variant);

    // The control interface of the double the plug-in has loaded; false when
    // no BLADEENC.DLL is loaded.
    static bool fakeControl(FakeEncoderControl& control);
    static bool encoderLibraryLoaded();

  private:
    PlugInLibrary library_;
    bool loaded_ = false;
};
