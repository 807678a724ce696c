/*
 * Checks one caught box against the plug-in's single allowed form in one condition, and spells out
 * caught and expected side by side on a mismatch.
 */
#include "support/message_box_expectation.h"

#include "support/oracle.h"

::testing::AssertionResult isPlugInMessage(const CaughtMessageBox& box, const std::string& text) {
    // The button list must equal {IDOK} exactly: an extra visible Cancel fails it too.
    if (box.caption == oracle::kMessageCaption && box.text == text && box.owner == nullptr &&
        box.buttons == std::vector<int>{IDOK} && !box.hasIcon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "message box \"" << box.caption << "\": \"" << box.text << "\""
           << (box.owner != nullptr ? " with an owner" : "") << ", " << box.buttons.size()
           << " button(s)" << (box.hasIcon ? ", an icon" : "") << "; expected \""
           << oracle::kMessageCaption << "\": \"" << text
           << "\" with no owner, only OK and no icon";
}
