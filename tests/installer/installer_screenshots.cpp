// Walks the installer through its pages as a user would and saves each page
// as a 24-bit BMP: installer_screenshots SETUP.exe OUTPUT_FOLDER LANGUAGE
// writes installer-licence-LANGUAGE.bmp, -components-, -movrane-folder-,
// -plugin-folder-, -moved-aside- (the message about another BLADEENC.DLL)
// and -finish-LANGUAGE.bmp. The installer speaks the language of Windows'
// user interface (the caller's locale under Wine); LANGUAGE only names the
// files. Not a test: scripts/screenshots runs it in a prefix of its own,
// whose default Movrane folder holds a Movrane.exe and another program's
// BLADEENC.DLL.
#include "support/process_dialog.h"
#include "support/window_bitmap.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPageSettleMs = 1500;
constexpr DWORD kWaitLimitMs = 60000;

// The process's first visible dialog window other than `except`, waited for.
HWND waitForDialog(DWORD processId, HWND except) {
    for (DWORD waited = 0; waited < kWaitLimitMs; waited += 100) {
        const HWND found = visibleDialogOf(processId, except);
        if (found != nullptr)
            return found;
        Sleep(100);
    }
    return nullptr;
}

// Lets the page paint, saves it and presses its default button (Next,
// I Agree, Install, OK or Finish: control 1 in NSIS's window and in a box).
bool captureAndContinue(HWND window, const std::string& path) {
    Sleep(kPageSettleMs);
    SendMessageA(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(200);
    const bool saved = writeBitmap(window, path);
    if (!saved)
        std::fprintf(stderr, "installer_screenshots: could not save %s\n", path.c_str());
    const HWND button = GetDlgItem(window, IDOK);
    if (button != nullptr)
        PostMessageA(button, BM_CLICK, 0, 0);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: installer_screenshots SETUP.exe OUTPUT_FOLDER LANGUAGE\n");
        return 2;
    }
    const std::string folder = std::string(argv[2]) + "\\installer-";
    const std::string suffix = std::string("-") + argv[3] + ".bmp";
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "installer_screenshots: cannot start %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    const HWND installer = waitForDialog(process.dwProcessId, nullptr);
    if (installer == nullptr) {
        std::fprintf(stderr, "installer_screenshots: the installer shows no window\n");
        ok = false;
    } else {
        for (const char* page : {"licence", "components", "movrane-folder", "plugin-folder"})
            ok = captureAndContinue(installer, folder + page + suffix) && ok;
        // Installing: the note that another BLADEENC.DLL was moved aside.
        const HWND note = waitForDialog(process.dwProcessId, installer);
        ok = note != nullptr && captureAndContinue(note, folder + "moved-aside" + suffix) && ok;
        Sleep(kPageSettleMs); // the copying ends, the finish page comes
        ok = captureAndContinue(installer, folder + "finish" + suffix) && ok;
    }
    if (WaitForSingleObject(process.hProcess, kWaitLimitMs) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 1);
        ok = false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ok ? 0 : 1;
}
