// Opens both dialogs in the language of the process's locale, as the host
// would, and saves each window as a 24-bit BMP once it is shown and painted:
// dialog_screenshots OUTPUT_FOLDER LANGUAGE writes about-LANGUAGE.bmp and
// settings-LANGUAGE.bmp. The encoder library is the real one when the build
// has it, else the test double.
#include "ui/dialog_driver.h"

#include "support/plugin_under_test.h"
#include "support/scratch_registry_key.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool writeBitmap(HWND window, const std::string& path) {
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const HDC windowDc = GetWindowDC(window);
    const HDC memoryDc = CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    // What is on the screen: WM_PRINT leaves the controls out under Wine.
    const HDC screenDc = GetDC(nullptr);
    const BOOL copied =
        BitBlt(memoryDc, 0, 0, width, height, screenDc, frame.left, frame.top, SRCCOPY);
    ReleaseDC(nullptr, screenDc);
    GdiFlush();

    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + imageBytes;
    bool written = false;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        written = copied && std::fwrite(&file, sizeof file, 1, out) == 1 &&
                  std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                  std::fwrite(bits, imageBytes, 1, out) == 1;
        written = std::fclose(out) == 0 && written;
    }
    SelectObject(memoryDc, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return written;
}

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
    std::string bin = vantrelDllPath();
    bin = bin.substr(0, bin.find_last_of('\\') + 1);
    return GetFileAttributesA((bin + "BLADEENC.DLL").c_str()) != INVALID_FILE_ATTRIBUTES;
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
