// Both dialog entry points where no window can be created (run by
// run_test in a copy of the Wine prefix whose server has no display): the modal run
// cannot start, the About entry point passes the platform's -1 on without
// asking the library, the settings entry point returns 0 and writes nothing.
#include "ui/dialog_driver.h"

#include "support/plugin_fixtures.h"
#include "support/scratch_registry_key.h"

#include <gtest/gtest.h>

namespace {

class DialogsWithoutDisplay : public PlugInWithFakeTest {
  protected:
    // Should a display be there after all, a dialog that opens fails the
    // test and is closed, rather than waiting for a user.
    DialogDriver unexpectedDialog{{[](HWND dialog) {
        ADD_FAILURE() << "a dialog opened: this prefix has a display";
        postCommand(dialog, IDCANCEL);
    }}};
};

TEST_F(DialogsWithoutDisplay, AboutPassesTheFailureOnWithoutAskingTheLibrary) {
    EXPECT_EQ(-1, plugIn.api().displayAboutDlg(nullptr, 0));
    EXPECT_EQ(0u, fake.callCount()) << "the library was called";
}

TEST_F(DialogsWithoutDisplay, SettingsReturnZeroAndWriteNothing) {
    ScratchRegistryKey settings;
    settings.setDword("CRC", 7);
    EXPECT_EQ(0, plugIn.api().displayAdvancedConfigDlg(nullptr, 0, 0, settings.key()));
    uint32_t crc = 0;
    EXPECT_TRUE(settings.readDword("CRC", crc));
    EXPECT_EQ(7u, crc);
    for (const char* name : {"StereoMode", "Copyright", "Original", "Private"})
        EXPECT_FALSE(settings.exists(name)) << name << " was written";
}

} // namespace
