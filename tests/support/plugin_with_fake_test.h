// A test fixture: a fresh Vantrel.dll, initialised on the complete encoder
// double, whose control interface is bound and reset before each test.
#pragma once

#include "support/plugin_under_test.h"

#include <gtest/gtest.h>

class PlugInWithFakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(plugIn.loaded()) << plugIn.error();
        ASSERT_EQ(1, plugIn.api().initPlugInDll());
        ASSERT_TRUE(PlugInUnderTest::fakeControl(fake));
        fake.reset();
    }
    void TearDown() override { plugIn.api().closePlugInDll(); }

    PlugInUnderTest plugIn{"complete"};
    FakeEncoderControl fake{};
};
