// The advanced settings dialog run through MVR_DisplayAdvancedConfigDlg on a
// real registry key: what it shows for the stored values, what OK writes and
// that nothing else writes.
#include "ui/dialog_driver.h"

#include "support/plugin_fixtures.h"
#include "support/scratch_registry_key.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The order of these two lists ties the tests together: box i belongs to name i + 1, since the
// stereo mode comes first and has no check box. IDC_CRC is box 1 and "CRC" is name 1 + 1 = 2.
constexpr const char* kSettingNames[] = {"StereoMode", "Copyright", "CRC", "Original", "Private"};
constexpr int kFlagBoxes[] = {IDC_COPYRIGHT, IDC_CRC, IDC_ORIGINAL, IDC_PRIVATE};

// The five controls' states: two-channel stereo, then the four flags.
struct ShownSettings {
    bool twoChannel;
    bool flags[4];
};

// Must run inside a dialog step, while the controls exist. The two radio buttons have to differ,
// so the check fails both when neither is selected and when both are.
ShownSettings readShown(HWND dialog) {
    ShownSettings shown{};
    EXPECT_NE(isChecked(dialog, IDC_JOINT_STEREO), isChecked(dialog, IDC_TWO_CHANNEL_STEREO))
        << "exactly one of the stereo buttons is selected";
    shown.twoChannel = isChecked(dialog, IDC_TWO_CHANNEL_STEREO);
    for (int i = 0; i < 4; ++i)
        shown.flags[i] = isChecked(dialog, kFlagBoxes[i]);
    return shown;
}

class AdvancedConfigDialog : public PlugInTest {
  protected:
    // Runs the dialog once with the given steps and hands back its result for the caller to check.
    // The argument called unused gets different values from different tests, 0, 0x7FFFFFFF and -1,
    // and the expectations stay the same.
    int32_t run(HKEY key, std::vector<DialogStep> script, HWND owner = nullptr,
                int32_t unused = 0) {
        DialogDriver driver(std::move(script));
        const int32_t result = plugIn.api().displayAdvancedConfigDlg(owner, 0, unused, key);
        EXPECT_EQ(1, driver.dialogsSeen()) << "dialogs opened";
        // Kept in the fixture because the driver is gone when this returns.
        lastOwner = driver.lastOwner();
        return result;
    }

    // Takes an array of exactly five values in the order of kSettingNames; a shorter or longer
    // array does not compile.
    void expectStored(const uint32_t (&expected)[5]) const {
        for (int i = 0; i < 5; ++i) {
            DWORD type = 0;
            std::vector<uint8_t> data;
            // A missing value ends this helper but not the test that called it. The type is
            // checked separately, so a number stored under another registry type fails too.
            ASSERT_TRUE(settings.read(kSettingNames[i], type, data)) << kSettingNames[i];
            EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type) << kSettingNames[i];
            uint32_t value = 0;
            EXPECT_TRUE(settings.readDword(kSettingNames[i], value));
            EXPECT_EQ(expected[i], value) << kSettingNames[i];
        }
    }
    // Looks for all five names, so even a zero written by mistake is found.
    void expectNothingStored() const {
        for (const char* name : kSettingNames)
            EXPECT_FALSE(settings.exists(name)) << name << " was written";
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own object
    // here.
    ScratchRegistryKey settings;
    HWND lastOwner = nullptr;
};

TEST_F(AdvancedConfigDialog, WithoutStoredValuesShowsDefaultsAndOkWritesZeros) {
    ShownSettings shown{};
    // The first step reads the untouched controls and the second confirms. Both run before run()
    // returns, so the captured variable is filled by then.
    EXPECT_EQ(1, run(settings.key(), {[&](HWND dialog) { shown = readShown(dialog); },
                                      [](HWND dialog) { postClick(dialog, IDOK); }}));
    EXPECT_FALSE(shown.twoChannel) << "joint stereo is the default";
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(shown.flags[i]) << kSettingNames[i + 1];
    // OK writes all five values, including those that did not exist before.
    expectStored({0, 0, 0, 0, 0});
}

// Any nonzero value shows as on and is stored back as 1 by an unchanged OK.
struct StoredCase {
    // In the order of kSettingNames; the two fields below are the states the controls should show
    // for them.
    uint32_t stored[5];
    bool twoChannel;
    bool flags[4];
};

class StoredValues : public AdvancedConfigDialog,
                     public ::testing::WithParamInterface<StoredCase> {};

// Stores the row's values, reads the controls, confirms without a change and then expects the
// registry to hold the shown states. The row {1, 0, 5, 0, 0} shows two-channel stereo and CRC, and
// comes back as {1, 0, 1, 0, 0}.
TEST_P(StoredValues, AreShownAndOkStoresThemAsZeroOrOne) {
    const StoredCase& c = GetParam();
    for (int i = 0; i < 5; ++i)
        settings.setDword(kSettingNames[i], c.stored[i]);
    ShownSettings shown{};
    EXPECT_EQ(1, run(settings.key(), {[&](HWND dialog) { shown = readShown(dialog); },
                                      [](HWND dialog) { postClick(dialog, IDOK); }}));
    EXPECT_EQ(c.twoChannel, shown.twoChannel);
    // The four flags start at 0 here and are filled in by the loop.
    uint32_t expected[5] = {c.twoChannel ? 1u : 0u};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.flags[i], shown.flags[i]) << kSettingNames[i + 1];
        expected[i + 1] = c.flags[i] ? 1 : 0;
    }
    expectStored(expected);
}

// The large values catch narrow tests: 0x100 has a zero low byte and would look off if just that
// byte were read, and 0xFFFFFFFF is negative as a signed number. The last row turns on all flags
// but not the stereo mode, so a mix-up between them shows.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredValues,
    ::testing::Values(StoredCase{{2, 0, 0, 0, 0}, true, {false, false, false, false}},
                      StoredCase{{0xFFFFFFFF, 7, 0, 0, 0}, true, {true, false, false, false}},
                      StoredCase{{1, 0, 5, 0, 0}, true, {false, true, false, false}},
                      StoredCase{{0, 0, 0, 7, 0}, false, {false, false, true, false}},
                      StoredCase{{0, 0, 0, 0, 0x100}, false, {false, false, false, true}},
                      StoredCase{{0, 1, 1, 1, 1}, false, {true, true, true, true}}));

TEST_F(AdvancedConfigDialog, ClicksChangeTheControlsAndOnlyOkWrites) {
    ShownSettings afterClicks{};
    // Starts as true, so the test also fails if the second step never runs.
    bool storedBeforeOk = true;
    EXPECT_EQ(1, run(settings.key(), {[](HWND dialog) {
                                          postClick(dialog, IDC_TWO_CHANNEL_STEREO);
                                          postClick(dialog, IDC_CRC);
                                          postClick(dialog, IDC_PRIVATE);
                                      },
                                      [&](HWND dialog) {
                                          // Read in a step of its own, after the dialog has had
                                          // the chance to handle the clicks from the first. The
                                          // registry is looked at before OK is pressed, otherwise
                                          // the writes of OK would be counted as those of the
                                          // clicks.
                                          afterClicks = readShown(dialog);
                                          storedBeforeOk = settings.exists("StereoMode") ||
                                                           settings.exists("CRC") ||
                                                           settings.exists("Private");
                                          postClick(dialog, IDOK);
                                      }}));
    EXPECT_TRUE(afterClicks.twoChannel);
    EXPECT_TRUE(afterClicks.flags[1]) << "CRC";
    EXPECT_TRUE(afterClicks.flags[3]) << "Private";
    EXPECT_FALSE(storedBeforeOk) << "a click wrote to the registry";
    // The untouched boxes are written as well, as 0.
    expectStored({1, 0, 1, 0, 1});
}

// Every way out but OK returns 0 and leaves the stored values as they were.
struct CancelCase {
    const char* name;
    void (*leave)(HWND dialog);
};

class LeavingWithoutOk : public AdvancedConfigDialog,
                         public ::testing::WithParamInterface<CancelCase> {};

// The starting values 2 and 7 are neither 0 nor 1, and the clicks ask for the opposite states. A
// save would turn StereoMode from 2 to 0 and CRC from 7 to 0, and would create the other three, so
// any write shows.
TEST_P(LeavingWithoutOk, WritesNothing) {
    settings.setDword("StereoMode", 2);
    settings.setDword("CRC", 7);
    EXPECT_EQ(0, run(settings.key(),
                     {[](HWND dialog) {
                          postClick(dialog, IDC_JOINT_STEREO);
                          postClick(dialog, IDC_CRC);
                          postClick(dialog, IDC_COPYRIGHT);
                      },
                      GetParam().leave},
                     nullptr, 0x7FFFFFFF));
    uint32_t value = 0;
    EXPECT_TRUE(settings.readDword("StereoMode", value));
    EXPECT_EQ(2u, value);
    EXPECT_TRUE(settings.readDword("CRC", value));
    EXPECT_EQ(7u, value);
    EXPECT_FALSE(settings.exists("Copyright"));
    EXPECT_FALSE(settings.exists("Original"));
    EXPECT_FALSE(settings.exists("Private"));
}

// All three ways out share the same expectations, and the names label the cases in the test
// output.
INSTANTIATE_TEST_SUITE_P(
    EachWay, LeavingWithoutOk,
    ::testing::Values(CancelCase{"CancelButton", [](HWND d) { postClick(d, IDCANCEL); }},
                      CancelCase{"EscapeKey", postEscapeKey}, CancelCase{"CloseBox", postCloseBox}),
    [](const ::testing::TestParamInfo<CancelCase>& param) { return param.param.name; });

// The command carries IDOK in its low word and a notification code of 1 in its high word, where a
// real click has 0. The second step finds the window still there and cancels, which gives the
// result 0.
TEST_F(AdvancedConfigDialog, OkWithANotificationCodeIsIgnored) {
    bool openAfterCommand = false;
    EXPECT_EQ(0, run(settings.key(), {[](HWND dialog) { postCommand(dialog, MAKEWPARAM(IDOK, 1)); },
                                      [&](HWND dialog) {
                                          openAfterCommand = IsWindow(dialog) != FALSE;
                                          postClick(dialog, IDCANCEL);
                                      }}));
    EXPECT_TRUE(openAfterCommand);
    expectNothingStored();
}

// The values can be read but not changed through this key. The clicks make the wanted state differ
// from the stored one: a write that got through would turn StereoMode from 1 to 0 and create CRC.
// The dialog reports 1 all the same, so the result tells that OK was pressed, not that the values
// were saved.
TEST_F(AdvancedConfigDialog, KeyThatRefusesWritesStillEndsAsConfirmed) {
    settings.setDword("StereoMode", 1);
    settings.setDword("Original", 1);
    const HKEY readOnly = settings.openReadOnly();
    ASSERT_NE(nullptr, readOnly);
    ShownSettings shown{};
    EXPECT_EQ(1, run(readOnly, {[&](HWND dialog) {
                                    shown = readShown(dialog);
                                    postClick(dialog, IDC_JOINT_STEREO);
                                    postClick(dialog, IDC_CRC);
                                },
                                [](HWND dialog) { postClick(dialog, IDOK); }}));
    // The test opened this handle and closes it, but not before the dialog that uses it has ended.
    RegCloseKey(readOnly);
    EXPECT_TRUE(shown.twoChannel) << "read through the read-only key";
    EXPECT_TRUE(shown.flags[2]) << "Original";
    uint32_t value = 0;
    EXPECT_TRUE(settings.readDword("StereoMode", value));
    EXPECT_EQ(1u, value);
    EXPECT_FALSE(settings.exists("CRC"));
}

TEST_F(AdvancedConfigDialog, UnusableKeyShowsDefaultsAndOkStillReportsOne) {
    // A number turned into a handle, not one that a registry call returned. Nothing can be read
    // through it, so the dialog falls back to its defaults, and there is no key to look into
    // afterwards.
    const HKEY unusable = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7FFF0000));
    ShownSettings shown{};
    EXPECT_EQ(1, run(unusable, {[&](HWND dialog) {
                         shown = readShown(dialog);
                         postClick(dialog, IDOK);
                     }}));
    EXPECT_FALSE(shown.twoChannel);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(shown.flags[i]) << kSettingNames[i + 1];
}

TEST_F(AdvancedConfigDialog, IsOwnedByTheHostWindowAndStartsWithFocusOnOk) {
    const HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
    ASSERT_NE(nullptr, host);
    int focusId = 0;
    // The focus is read in the second step and OK is pressed right after, so the owner and the
    // focus are both checked in one opening. The host window is destroyed only when the dialog it
    // owns is gone.
    EXPECT_EQ(1, run(settings.key(),
                     {[](HWND) {},
                      [&](HWND dialog) {
                          focusId = GetDlgCtrlID(focusedControl(dialog));
                          postClick(dialog, IDOK);
                      }},
                     host, -1));
    EXPECT_EQ(host, lastOwner);
    EXPECT_EQ(IDOK, focusId);
    DestroyWindow(host);
}

} // namespace
