// The fixture family: a fresh Vantrel.dll for each test, initialised on the
// complete encoder double, and closed again after it.
//   PlugInTest          the plug-in alone
//   PlugInWithFakeTest  the same, with the double's control bound and reset
#pragma once

#include "support/plugin_under_test.h"

#include <gtest/gtest.h>

class PlugInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(plugIn.loaded()) << plugIn.error();
        ASSERT_EQ(1, plugIn.api().initPlugInDll());
    }
    void TearDown() override {
        if (plugIn.loaded())
            plugIn.api().closePlugInDll();
    }
    const PlugInExports& api() const { return plugIn.api(); }

    PlugInUnderTest plugIn{"complete"};
};

class PlugInWithFakeTest : public PlugInTest {
  protected:
    void SetUp() override {
        PlugInTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(PlugInUnderTest::fakeControl(fake));
        fake.reset();
    }

    FakeEncoderControl fake{};
};
