// The About dialog run through MVR_DisplayAboutDlg: its four version lines
// formatted from the encoder double's version data in the language's own
// wording, the bounds of the homepage line, and how it ends.
#include "ui/dialog_driver.h"

#include "support/fake_call_log.h"
#include "support/plugin_fixtures.h"
#include "support/test_language.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

// Copies of the texts, so they can be compared after the dialog and its controls are gone.
struct VersionLines {
    std::string engine, dll, date, homepage;
};

VersionLines readLines(HWND dialog) {
    return {controlText(dialog, IDC_ENGINE_VERSION), controlText(dialog, IDC_DLL_VERSION),
            controlText(dialog, IDC_DLL_DATE), controlText(dialog, IDC_HOMEPAGE)};
}

// The date label is the one that differs between the languages; the tests expect the other three
// labels alike in both.
std::string dateLine(const std::string& date) {
    return (testRunsInGerman() ? "DLL Datum : " : "DLL Date : ") + date;
}

// Takes plain ints so that the tables need no casts, and narrows them here: bytes hold up to 255,
// the year up to 65535.
EncoderVersion makeVersion(int dllMajor, int dllMinor, int engineMajor, int engineMinor, int day,
                           int month, int year, const std::string& homepage) {
    EncoderVersion version{};
    version.dllMajorVersion = static_cast<uint8_t>(dllMajor);
    version.dllMinorVersion = static_cast<uint8_t>(dllMinor);
    version.engineMajorVersion = static_cast<uint8_t>(engineMajor);
    version.engineMinorVersion = static_cast<uint8_t>(engineMinor);
    version.releaseDay = static_cast<uint8_t>(day);
    version.releaseMonth = static_cast<uint8_t>(month);
    version.releaseYear = static_cast<uint16_t>(year);
    // The record starts zeroed, so a homepage shorter than the field ends in a NUL. One that fills
    // the field leaves none, which is a case the tests want.
    std::memcpy(version.homepage, homepage.data(),
                std::min(homepage.size(), sizeof version.homepage));
    return version;
}

class AboutDialog : public PlugInWithFakeTest {
  protected:
    // Opens the dialog once with the given version data and reads its lines.
    VersionLines show(const EncoderVersion& version) {
        // Set before the dialog opens, since the library is asked for its version at each opening.
        fake.setVersion(&version);
        VersionLines lines;
        // The driver must exist before the call below, which comes back only when the dialog has
        // ended. Its single step reads the lines while the controls still exist and then presses
        // OK.
        DialogDriver driver({[&](HWND dialog) {
            lines = readLines(dialog);
            postClick(dialog, IDOK);
        }});
        // 1 is IDOK, the dialog's own result.
        EXPECT_EQ(1, plugIn.api().displayAboutDlg(nullptr, 0));
        // Without a dialog the step would not run and the lines would be empty.
        EXPECT_EQ(1, driver.dialogsSeen());
        return lines;
    }

    // Counts over the whole test, so two openings give 2.
    size_t versionCalls() const { return loggedCallsOf(fake, kFakeVersion).size(); }
};

// The expected texts leave out the labels, which the test puts before them.
struct LinesCase {
    EncoderVersion version;
    const char* engine;
    const char* dll;
    const char* date;
};

class VersionData : public AboutDialog, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(VersionData, FillsTheFourLinesWithoutLeadingZeros) {
    const LinesCase& c = GetParam();
    const VersionLines lines = show(c.version);
    EXPECT_EQ(std::string("Encoder Version : ") + c.engine, lines.engine);
    EXPECT_EQ(std::string("DLL Version : ") + c.dll, lines.dll);
    EXPECT_EQ(dateLine(c.date), lines.date);
    // Reads the homepage up to its NUL, which the short texts in the table leave in place.
    EXPECT_EQ(std::string("BladeEnc Homepage: ") + c.version.homepage, lines.homepage);
    EXPECT_EQ(1u, versionCalls()) << "beVersion calls for one opening";
}

// The first row shows day and month unpadded, the second a record of zeros, the third the largest
// value of every number. The homepage "%s%d" must appear literally, which fails if it is ever used
// as a format.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionData,
    ::testing::Values(LinesCase{makeVersion(1, 0, 3, 5, 1, 12, 2000, "http://example.org/lame"),
                                "3.5", "1.0", "1.12.2000"},
                      LinesCase{makeVersion(0, 0, 0, 0, 0, 0, 0, ""), "0.0", "0.0", "0.0.0"},
                      LinesCase{makeVersion(255, 255, 255, 255, 255, 255, 65535, "%s%d"), "255.255",
                                "255.255", "255.255.65535"}));

// The label takes 19 characters, and 19 + 236 = 255 fills the line exactly.
TEST_F(AboutDialog, HomepageOf236CharactersFitsWhole) {
    const std::string homepage(236, 'h');
    const VersionLines lines = show(makeVersion(1, 0, 1, 0, 1, 1, 2000, homepage));
    EXPECT_EQ(255u, lines.homepage.size());
    EXPECT_EQ("BladeEnc Homepage: " + homepage, lines.homepage);
}

// The record holds up to 259 characters and its NUL; a library may even
// leave out the NUL. Either way the line is cut to 255 characters.
TEST_F(AboutDialog, LongerHomepageIsCutToTheLine) {
    // 237 is the first length that loses a character, 259 leaves room for just the NUL, and 260
    // leaves none.
    for (size_t length : {237u, 259u, 260u}) {
        std::string homepage;
        // A running alphabet instead of one repeated letter, so that a shifted or misplaced cut
        // changes the text.
        for (size_t i = 0; i < length; ++i)
            homepage += static_cast<char>('a' + i % 26);
        const VersionLines lines = show(makeVersion(1, 0, 1, 0, 1, 1, 2000, homepage));
        const std::string full = "BladeEnc Homepage: " + homepage;
        EXPECT_EQ(full.substr(0, 255), lines.homepage) << "homepage of " << length;
        // A line next to the overlong one must stay intact.
        EXPECT_EQ("DLL Version : 1.0", lines.dll) << "homepage of " << length;
    }
}

// Every value differs between the two openings, so a template overwritten by the first would show
// its old numbers in the second.
TEST_F(AboutDialog, SecondOpeningFormatsFromTheTemplateAgain) {
    const VersionLines first = show(makeVersion(1, 0, 3, 5, 1, 12, 2000, "first"));
    const VersionLines second = show(makeVersion(2, 7, 4, 9, 24, 6, 2001, "second"));
    EXPECT_EQ("DLL Version : 1.0", first.dll);
    EXPECT_EQ("Encoder Version : 4.9", second.engine);
    EXPECT_EQ("DLL Version : 2.7", second.dll);
    EXPECT_EQ(dateLine("24.6.2001"), second.date);
    EXPECT_EQ("BladeEnc Homepage: second", second.homepage);
    EXPECT_EQ(2u, versionCalls()) << "the library is asked at every opening";
}

// A plain function pointer takes both the shared post helpers and lambdas without captures.
struct EndCase {
    const char* name;
    void (*leave)(HWND dialog);
    int32_t result;
};

class Ending : public AboutDialog, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ending, ReturnsTheDialogsResultUnchanged) {
    DialogDriver driver({[](HWND) {}, GetParam().leave});
    // The result is passed on as it is, IDOK or IDCANCEL, while the advanced settings dialog
    // reports 1 or 0.
    EXPECT_EQ(GetParam().result, plugIn.api().displayAboutDlg(nullptr, 0));
    EXPECT_EQ(1, driver.dialogsSeen());
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, Ending,
    ::testing::Values(EndCase{"OkButton", [](HWND d) { postClick(d, IDOK); }, IDOK},
                      EndCase{"EnterKey", [](HWND d) { postKey(d, VK_RETURN); }, IDOK},
                      EndCase{"EscapeKey", postEscapeKey, IDCANCEL},
                      EndCase{"CloseBox", postCloseBox, IDCANCEL},
                      EndCase{"CommandWithNotification",
                              [](HWND d) {
                                  // The high word of 1 is a notification code, where a button
                                  // click has 0. Had this command closed the dialog, the result
                                  // would be IDOK and not the IDCANCEL expected from the last
                                  // command.
                                  postCommand(d, MAKEWPARAM(IDOK, 1));
                                  postCommand(d, MAKEWPARAM(IDCANCEL, 1));
                                  postCommand(d, IDCANCEL);
                              },
                              IDCANCEL}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return param.param.name; });

// The owner is a popup that is never shown; it only has to be a valid window.
TEST_F(AboutDialog, IsOwnedByTheHostWindowWithFocusOnOk) {
    const HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
    ASSERT_NE(nullptr, host);
    int focusId = 0;
    DialogDriver driver({[](HWND) {},
                         [&](HWND dialog) {
                             // The id is taken inside the step, because the control's handle is
                             // worthless once the dialog has closed.
                             focusId = GetDlgCtrlID(focusedControl(dialog));
                             postClick(dialog, IDOK);
                         }});
    EXPECT_EQ(1, plugIn.api().displayAboutDlg(host, 0));
    EXPECT_EQ(host, driver.lastOwner());
    EXPECT_EQ(IDOK, focusId);
    DestroyWindow(host);
}

} // namespace
