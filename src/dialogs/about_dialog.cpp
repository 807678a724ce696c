// The About dialog: the plug-in's own texts from the template, and four lines
// whose template texts are formats, filled in from the encoder library's
// version data each time the dialog opens.
#include "dialogs/dialogs.h"

#include "dialogs/bounded_format.h"
#include "base/module_state.h"
#include "resource_ids.h"

#include <cstdarg>

namespace {

// A line's format is whatever text its control holds right after creation,
// so each language copy of the template brings its own wording.
void formatControlText(HWND dialog, int controlId, ...) {
    char format[256] = "";
    GetDlgItemTextA(dialog, controlId, format, sizeof format);
    char line[256];
    va_list arguments;
    va_start(arguments, controlId);
    formatBounded(line, sizeof line, format, arguments);
    va_end(arguments);
    SetDlgItemTextA(dialog, controlId, line);
}

void fillVersionLines(HWND dialog) {
    EncoderVersion version{};
    encoderApi().beVersion(&version);
    // The homepage is the library's text: a missing terminator must not let
    // the %s below run past the record.
    version.homepage[sizeof version.homepage - 1] = '\0';

    // Every number goes to wsprintf as a zero-extended 32-bit int.
    formatControlText(dialog, IDC_ENGINE_VERSION, int{version.engineMajorVersion},
                      int{version.engineMinorVersion});
    formatControlText(dialog, IDC_DLL_VERSION, int{version.dllMajorVersion},
                      int{version.dllMinorVersion});
    formatControlText(dialog, IDC_DLL_DATE, int{version.releaseDay}, int{version.releaseMonth},
                      int{version.releaseYear});
    formatControlText(dialog, IDC_HOMEPAGE, version.homepage);
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        fillVersionLines(dialog);
        return TRUE; // the platform focuses OK, the only tab stop
    case WM_COMMAND:
        // Only a plain command counts: Escape and the close box arrive as
        // IDCANCEL with notification code 0.
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

int32_t runAboutDialog(HWND parentWindow) {
    return static_cast<int32_t>(DialogBoxParamA(
        moduleState().instanceHandle, MAKEINTRESOURCEA(IDD_ABOUT), parentWindow, AboutDlgProc, 0));
}
