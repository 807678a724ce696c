// The one shape of every message box the plug-in shows.
#pragma once

#include "support/message_box_catcher.h"

#include <gtest/gtest.h>

#include <string>

// Caption "Vantrel", this text, no owner, only an OK button and no icon;
// otherwise a failure that says what the box was.
::testing::AssertionResult isPlugInMessage(const CaughtMessageBox& box, const std::string& text);
