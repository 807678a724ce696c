// Both dialog templates in the language this run uses, against their tables:
// once from the template bytes in Vantrel.dll's resources (styles, tab stops
// and groups exactly as stored), once from the live dialog that the export
// opens (ids, classes, rectangles back in dialog units, font, texts that fit).
#include "ui/dialog_driver.h"
#include "ui/dialog_template.h"

#include "support/plugin_fixtures.h"
#include "support/test_language.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint16_t kButtonClass = 0x0080;
constexpr uint16_t kStaticClass = 0x0082;
constexpr uint16_t kNoId = 0xFFFF; // -1 in a DIALOG template's 16-bit id
constexpr uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// For a credit line the table gives a word it must contain, not its text.
struct ExpectedControl {
    uint16_t id;
    uint16_t classOrdinal;
    uint32_t style; // besides WS_CHILD | WS_VISIBLE
    int16_t x, y, widthGerman, widthEnglish, height;
    const char* germanText;
    const char* englishText;
    const char* creditWord;
};

struct ExpectedDialog {
    int id;
    int16_t width, height;
    const char* germanCaption;
    const char* englishCaption;
    // In template order, which is also the order in which the live dialog's children are walked.
    std::vector<ExpectedControl> controls;
};

constexpr uint32_t kStaticText = SS_LEFT | WS_GROUP;

// The caption literal is split after \xFC because a hex escape takes every hex digit that follows:
// the b and e of the next letters would join it. The texts with %d and %s are the stored format
// strings; only the stored template is compared with them.
const ExpectedDialog kAbout = {
    IDD_ABOUT,
    223,
    127,
    "Info \xFC"
    "ber BladeEnc MP3 PlugIn f\xFCr Movrane",
    "Info about BladeEnc MP3 PlugIn for Movrane",
    {
        {IDOK, kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 106, 50, 50, 14, "OK", "OK",
         nullptr},
        {kNoId, kStaticClass, kStaticText, 7, 7, 60, 60, 8, "PlugIn Version: 1.2",
         "PlugIn Version: 1.2", nullptr},
        {kNoId, kStaticClass, kStaticText, 7, 19, 67, 64, 8, "Erstellt: 18. Mai 2000",
         "Build: May 18, 2000", nullptr},
        {kNoId, kStaticClass, kStaticText, 7, 31, 156, 136, 8, nullptr, nullptr, "Vantrel"},
        {kNoId, kStaticClass, kStaticText, 7, 43, 146, 125, 8, nullptr, nullptr, "LAME"},
        {kNoId, kStaticClass, kStaticText, 7, 55, 176, 156, 8, nullptr, nullptr, "BLADEENC.DLL"},
        {IDC_ENGINE_VERSION, kStaticClass, kStaticText, 7, 67, 100, 100, 8,
         "Encoder Version : %d.%d", "Encoder Version : %d.%d", nullptr},
        {IDC_DLL_VERSION, kStaticClass, kStaticText, 7, 79, 100, 100, 8, "DLL Version : %d.%d",
         "DLL Version : %d.%d", nullptr},
        {IDC_DLL_DATE, kStaticClass, kStaticText, 109, 79, 107, 107, 8, "DLL Datum : %d.%d.%d",
         "DLL Date : %d.%d.%d", nullptr},
        {IDC_HOMEPAGE, kStaticClass, kStaticText, 7, 91, 209, 209, 8, "BladeEnc Homepage: %s",
         "BladeEnc Homepage: %s", nullptr},
    }};

// Row order carries meaning: a group runs from one WS_GROUP control to the next, so the two radio
// buttons belong to the stereo group and the Parameter box ends it. Only the first radio button
// has a stored tab stop. The CRC text is split after its hex escape since the f that follows is a
// hex digit too.
const ExpectedDialog kAdvancedConfig = {
    IDD_ADVANCED_CONFIG,
    186,
    138,
    "Erweiterte Einstellungen",
    "Extended Settings",
    {
        {IDOK, kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 117, 50, 50, 14, "OK", "OK",
         nullptr},
        {IDCANCEL, kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 129, 117, 50, 50, 14, "Abbrechen",
         "Cancel", nullptr},
        {IDC_STEREO_MODE_GROUP, kButtonClass, BS_GROUPBOX | WS_GROUP, 7, 3, 172, 172, 30,
         "&Stereo Modus", "&Stereo Mode", nullptr},
        {IDC_JOINT_STEREO, kButtonClass, BS_AUTORADIOBUTTON | WS_TABSTOP, 13, 15, 53, 53, 10,
         "&Joint Stereo", "&Joint Stereo", nullptr},
        {IDC_TWO_CHANNEL_STEREO, kButtonClass, BS_AUTORADIOBUTTON, 105, 15, 63, 67, 10,
         "2 &Kanal Stereo", "2 C&hanal Stereo", nullptr},
        {kNoId, kButtonClass, BS_GROUPBOX | WS_GROUP, 7, 38, 172, 172, 69, "&Parameter",
         "&Parameter", nullptr},
        {IDC_COPYRIGHT, kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, 13, 51, 121, 103, 10,
         "&Copyright Bit in MP3 Datei setzen", "Set &Copyright Bit in MP3 file", nullptr},
        {IDC_CRC, kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, 13, 64, 147, 123, 10,
         "C&RC Pr\xFC"
         "fsummen in MP3 Datei schreiben",
         "Write C&RC checksums to MP3 file", nullptr},
        {IDC_ORIGINAL, kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, 13, 77, 115, 97, 10,
         "&Original Bit in MP3 Datei setzen", "Set &Original Bit in MP3 file", nullptr},
        {IDC_PRIVATE, kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, 13, 90, 113, 95, 10,
         "Pr&ivate Bit in MP3 Datei setzen", "Set Pr&ivate Bit in MP3 file", nullptr},
    }};

// Asks the same question as widthFor, textFor and captionFor, so that the language of the template
// matches the table columns it is compared with.
LANGID runLanguage() {
    return testRunsInGerman() ? MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)
                              : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}
int16_t widthFor(const ExpectedControl& c) {
    return testRunsInGerman() ? c.widthGerman : c.widthEnglish;
}
// Null for a credit line, so test creditWord before comparing with the result.
const char* textFor(const ExpectedControl& c) {
    return testRunsInGerman() ? c.germanText : c.englishText;
}
const char* captionFor(const ExpectedDialog& d) {
    return testRunsInGerman() ? d.germanCaption : d.englishCaption;
}

std::string describe(const ExpectedDialog& dialog, size_t order) {
    return "dialog " + std::to_string(dialog.id) + " control " + std::to_string(order + 1);
}

class DialogTemplates : public PlugInTest,
                        public ::testing::WithParamInterface<const ExpectedDialog*> {
  protected:
    // Opens the dialog through its export and runs inspect on it once shown.
    void inspectLive(const std::function<void(HWND)>& inspect) {
        // The driver runs the first step at activation, before the dialog is shown. The empty step
        // lets that pass, and inspect runs from the timer afterwards. The capture by reference
        // holds because the export returns only when the modal dialog has ended.
        DialogDriver driver({[](HWND) {},
                             [&](HWND dialog) {
                                 inspect(dialog);
                                 // An ASSERT that fails in inspect returns from inspect alone, so
                                 // this click is still posted and the dialog closes.
                                 postClick(dialog, IDOK);
                             }});
        // Any id other than IDD_ABOUT opens the settings dialog; a third table would need a branch
        // here.
        if (GetParam()->id == IDD_ABOUT)
            EXPECT_EQ(1, plugIn.api().displayAboutDlg(nullptr, 0));
        else
            EXPECT_EQ(1, plugIn.api().displayAdvancedConfigDlg(nullptr, 0, 0, HKEY_CURRENT_USER));
        // Catches an export that returns 1 without opening a dialog, in which case inspect never
        // ran and checked nothing.
        EXPECT_EQ(1, driver.dialogsSeen());
    }
};

TEST_P(DialogTemplates, StoredTemplateMatchesTheTable) {
    const ExpectedDialog& table = *GetParam();
    DialogTemplate stored;
    std::string error;
    // GetModuleHandleA finds only a DLL that is already in the process and takes no reference to
    // it. An ASSERT, since the fields mean nothing after a failed load.
    ASSERT_TRUE(
        loadDialogTemplate(GetModuleHandleA("Vantrel.dll"), table.id, runLanguage(), stored, error))
        << error;

    EXPECT_EQ(kDialogStyle, stored.style) << std::hex << "style 0x" << stored.style;
    EXPECT_EQ(0u, stored.extendedStyle);
    EXPECT_EQ(0, stored.x);
    EXPECT_EQ(0, stored.y);
    EXPECT_EQ(table.width, stored.width);
    EXPECT_EQ(table.height, stored.height);
    EXPECT_TRUE(!stored.menu.isOrdinal && stored.menu.text.empty()) << "a menu";
    EXPECT_TRUE(!stored.className.isOrdinal && stored.className.text.empty())
        << "a class of its own: " << stored.className.text;
    EXPECT_EQ(captionFor(table), stored.caption);
    EXPECT_EQ(8, stored.pointSize);
    EXPECT_EQ("MS Sans Serif", stored.faceName);

    // Must stop here on a mismatch, as the loop indexes both lists with the same i.
    ASSERT_EQ(table.controls.size(), stored.controls.size());
    for (size_t i = 0; i < table.controls.size(); ++i) {
        const ExpectedControl& want = table.controls[i];
        const TemplateControl& got = stored.controls[i];
        const std::string where = describe(table, i);
        EXPECT_EQ(want.id, got.id) << where;
        EXPECT_TRUE(got.className.isOrdinal) << where << ": class " << got.className.text;
        EXPECT_EQ(want.classOrdinal, got.className.ordinal) << where;
        EXPECT_EQ(WS_CHILD | WS_VISIBLE | want.style, got.style)
            << where << std::hex << ": style 0x" << got.style;
        EXPECT_EQ(0u, got.extendedStyle) << where;
        EXPECT_EQ(want.x, got.x) << where;
        EXPECT_EQ(want.y, got.y) << where;
        EXPECT_EQ(widthFor(want), got.width) << where;
        EXPECT_EQ(want.height, got.height) << where;
        EXPECT_FALSE(got.text.isOrdinal) << where;
        if (want.creditWord != nullptr)
            EXPECT_NE(std::string::npos, got.text.text.find(want.creditWord))
                << where << ": credit line \"" << got.text.text << "\"";
        else
            EXPECT_EQ(textFor(want), got.text.text) << where;
        EXPECT_EQ(0, got.extraBytes) << where;
    }
}

// Loads both languages whatever the run's own is, but only asks that each one parses; the contents
// are compared in a run in that language.
TEST_P(DialogTemplates, TemplateExistsInBothLanguages) {
    const HMODULE module = GetModuleHandleA("Vantrel.dll");
    for (LANGID language :
         {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}) {
        DialogTemplate stored;
        std::string error;
        EXPECT_TRUE(loadDialogTemplate(module, GetParam()->id, language, stored, error)) << error;
    }
}

// Dialog units of a live rectangle, from the dialog's own conversion.
struct DluScale {
    // Pixels per dialog unit, across and down; they differ, as they come from the font's average
    // width and its height.
    double x, y;
};

DluScale dluScale(HWND dialog) {
    // 4 units across and 8 down make one base unit, so 400 by 800 is a whole number of them and
    // loses nothing to rounding. With a base of 6 by 13 pixels the rectangle becomes 600 by 1300,
    // giving 1.5 and 1.625.
    RECT unit = {0, 0, 400, 800};
    MapDialogRect(dialog, &unit);
    return {unit.right / 400.0, unit.bottom / 800.0};
}

TEST_P(DialogTemplates, LiveDialogMatchesTheTable) {
    const ExpectedDialog& table = *GetParam();
    inspectLive([&](HWND dialog) {
        const DluScale scale = dluScale(dialog);
        char caption[256] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_EQ(captionFor(table), std::string(caption));
        RECT client{};
        GetClientRect(dialog, &client);
        // One unit of slack takes up the rounding to whole pixels: at 1.5 pixels per unit, 223
        // units are 334.5 pixels, and 334 or 335 give 222.7 or 223.3 back.
        EXPECT_NEAR(table.width, client.right / scale.x, 1.0) << "client width in dialog units";
        EXPECT_NEAR(table.height, client.bottom / scale.y, 1.0) << "client height in dialog units";
        const LONG style = GetWindowLongA(dialog, GWL_STYLE);
        // Only these bits are compared, since a live window has others of its own, such as
        // WS_VISIBLE.
        EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_SYSMENU),
                  style & (WS_POPUP | WS_CAPTION | WS_SYSMENU));

        const auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
        ASSERT_NE(nullptr, font) << "the dialog has no font of its own";
        LOGFONTA logFont{};
        GetObjectA(font, sizeof logFont, &logFont);
        EXPECT_STREQ("MS Sans Serif", logFont.lfFaceName);
        const HDC screen = GetDC(nullptr);
        // A negative height asks for the character height without internal leading. 8 points at 96
        // dots per inch are 8 * 96 / 72 = 10.67, rounded to 11 and negated.
        EXPECT_EQ(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), logFont.lfHeight);
        ReleaseDC(nullptr, screen);

        size_t order = 0;
        // The children come in the order the dialog created them, which is that of the template,
        // so order also indexes the table.
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT), ++order) {
            ASSERT_LT(order, table.controls.size()) << "more controls than the table";
            const ExpectedControl& want = table.controls[order];
            const std::string where = describe(table, order);
            // A control without an id must report 65535, not -1: want.id is unsigned and keeps its
            // value when widened.
            EXPECT_EQ(want.id, GetDlgCtrlID(child)) << where;
            char className[32] = "";
            GetClassNameA(child, className, sizeof className);
            EXPECT_STREQ(want.classOrdinal == kButtonClass ? "Button" : "Static", className)
                << where;
            // Tab stops move with the checked radio button: the stored
            // template holds them.
            const LONG childStyle = GetWindowLongA(child, GWL_STYLE) & ~WS_TABSTOP;
            EXPECT_EQ(static_cast<LONG>((WS_CHILD | WS_VISIBLE | want.style) & ~WS_TABSTOP),
                      childStyle)
                << where << std::hex << ": style 0x" << childStyle;
            RECT rect{};
            GetWindowRect(child, &rect);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
            // 7 units at 1.5 pixels are 10.5; a control at 10 or 11 pixels gives 6.7 or 7.3, and
            // both round back to 7.
            EXPECT_NEAR(want.x, std::round(rect.left / scale.x), 1.0) << where << ": x";
            EXPECT_NEAR(want.y, std::round(rect.top / scale.y), 1.0) << where << ": y";
            EXPECT_NEAR(widthFor(want), std::round((rect.right - rect.left) / scale.x), 1.0)
                << where << ": width";
            EXPECT_NEAR(want.height, std::round((rect.bottom - rect.top) / scale.y), 1.0)
                << where << ": height";
        }
        EXPECT_EQ(table.controls.size(), order) << "controls in the live dialog";
    });
}

// Room a control needs beside its text: the box of a check box or radio
// button with its gap, a push button's edges, a group box's indent.
int decorationWidth(HWND control) {
    // Means something for a button alone. In a static control these bits are an SS_ value, and
    // SS_LEFT is 0 like BS_PUSHBUTTON, so without the class test first a label would be charged 8
    // pixels.
    const LONG kind = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    char className[32] = "";
    GetClassNameA(control, className, sizeof className);
    if (lstrcmpiA(className, "Static") == 0)
        return 0;
    if (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON)
        return GetSystemMetrics(SM_CXMENUCHECK) + 4;
    return 8;
}

TEST_P(DialogTemplates, EveryTextFitsItsControl) {
    inspectLive([](HWND dialog) {
        const auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
        const HDC dc = GetDC(dialog);
        // A fresh DC measures with the system font, so the dialog's font has to go in first.
        const HGDIOBJ previous = SelectObject(dc, font);
        // The rectangles are sized for this face; another one measures wider.
        char face[LF_FACESIZE] = "";
        // Returns the face the font mapper chose, where the LOGFONT holds the one asked for.
        GetTextFaceA(dc, sizeof face, face);
        EXPECT_STREQ("MS Sans Serif", face)
            << "the dialog font is drawn as another face: scripts/setup installs Wine's own "
               "(fonts-wine) and scripts/wine-session links it into the prefix";
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            char text[512] = "";
            GetWindowTextA(child, text, sizeof text);
            RECT needed = {0, 0, 0, 0};
            // DT_CALCRECT draws nothing and only sizes needed. Without DT_NOPREFIX the & of a
            // mnemonic is not measured, just as it is not drawn.
            DrawTextA(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
            RECT rect{};
            GetClientRect(child, &rect);
            // rect starts at 0, so right is the width. A check box text of 150 pixels with a 13
            // pixel check mark needs 150 + 13 + 4 = 167.
            EXPECT_LE(needed.right + decorationWidth(child), rect.right)
                << "\"" << text << "\" (id " << GetDlgCtrlID(child) << ") is cut off";
        }
        SelectObject(dc, previous);
        ReleaseDC(dialog, dc);
    });
}

INSTANTIATE_TEST_SUITE_P(Both, DialogTemplates, ::testing::Values(&kAbout, &kAdvancedConfig),
                         [](const ::testing::TestParamInfo<const ExpectedDialog*>& param) {
                             // googletest needs a distinct name for each parameter, so a third
                             // table needs a name of its own here.
                             return param.param->id == IDD_ABOUT ? "About" : "AdvancedConfig";
                         });

} // namespace
