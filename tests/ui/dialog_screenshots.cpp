// Opens both dialogs in the language of the process's locale, as the host
// would, and saves each window as a 24-bit BMP once it is shown and painted:
// dialog_screenshots OUTPUT_FOLDER LANGUAGE writes about-LANGUAGE.bmp and
// settings-LANGUAGE.bmp. The encoder library is the real one when the build
// has it, else the test double.
#include "ui/dialog_driver.h"

#include "support/plugin_under_test.h"
#include "support/scratch_registry_key.h"
#include "support/test_paths.h"
#include "support/window_bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shows the keyboard mnemonics, as the dialog looks once the user has
// touched the keyboard, then captures it and closes it with OK.
std::vector<DialogStep> captureScript(const std::string& path, bool& saved) {
    return {[](HWND dialog) {
                SendMessageA(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
            },
            [](HWND dialog) {
                RedrawWindow(dialog, nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            },
            [&saved, path](HWND dialog) {
                saved = writeBitmap(dialog, path);
                postClick(dialog, IDOK);
            }};
}

bool realEncoderBuilt() {
    return GetFileAttributesA(realEncoderLibraryPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dialog_screenshots OUTPUT_FOLDER LANGUAGE\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "\\";
    const std::string language = argv[2];

    PlugInUnderTest plugIn(realEncoderBuilt() ? "" : "complete");
    if (!plugIn.loaded() || plugIn.api().initPlugInDll() != 1) {
        std::fprintf(stderr, "dialog_screenshots: cannot load the plug-in: %s\n",
                     plugIn.error().c_str());
        return 1;
    }
    ScratchRegistryKey settings;
    settings.setDword("CRC", 1); // one box checked shows what a checked box looks like

    bool aboutSaved = false, settingsSaved = false;
    {
        DialogDriver driver(captureScript(folder + "about-" + language + ".bmp", aboutSaved));
        plugIn.api().displayAboutDlg(nullptr, 0);
    }
    {
        DialogDriver driver(captureScript(folder + "settings-" + language + ".bmp", settingsSaved));
        plugIn.api().displayAdvancedConfigDlg(nullptr, 0, 0, settings.key());
    }
    plugIn.api().closePlugInDll();
    if (!aboutSaved || !settingsSaved) {
        std::fprintf(stderr, "dialog_screenshots: a capture failed\n");
        return 1;
    }
    return 0;
}
