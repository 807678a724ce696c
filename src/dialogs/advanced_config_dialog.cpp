// The advanced settings dialog: the stereo mode and the four encoder flags,
// read from the host's key when it opens and written back only on OK. In
// between the controls hold the user's choices.
#include "dialogs/dialogs.h"

#include "plugin/settings.h"
#include "base/module_state.h"
#include "resource_ids.h"

namespace {

struct FlagControl {
    const char* settingName;
    int checkBoxId;
};

// In the order in which they are read and written, after StereoMode.
constexpr FlagControl kFlagControls[] = {
    {SettingName::Copyright, IDC_COPYRIGHT},
    {SettingName::Crc, IDC_CRC},
    {SettingName::Original, IDC_ORIGINAL},
    {SettingName::Private, IDC_PRIVATE},
};

void showSettings(HWND dialog, HKEY settingsKey) {
    const bool twoChannel = readSetting(settingsKey, SettingName::StereoMode) != 0;
    CheckRadioButton(dialog, IDC_JOINT_STEREO, IDC_TWO_CHANNEL_STEREO,
                     twoChannel ? IDC_TWO_CHANNEL_STEREO : IDC_JOINT_STEREO);
    for (const FlagControl& flag : kFlagControls) {
        const bool on = readSetting(settingsKey, flag.settingName) != 0;
        CheckDlgButton(dialog, flag.checkBoxId, on ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Each value is written as soon as its control has been asked; all five are
// written on every OK, so stored values end up as 0 or 1 even when unchanged.
void storeSettings(HWND dialog, HKEY settingsKey) {
    const bool joint = IsDlgButtonChecked(dialog, IDC_JOINT_STEREO) == BST_CHECKED;
    writeSetting(settingsKey, SettingName::StereoMode, joint ? 0 : 1);
    for (const FlagControl& flag : kFlagControls) {
        const bool on = IsDlgButtonChecked(dialog, flag.checkBoxId) == BST_CHECKED;
        writeSetting(settingsKey, flag.settingName, on ? 1 : 0);
    }
}

HKEY settingsKeyOf(HWND dialog) {
    return reinterpret_cast<HKEY>(GetWindowLongA(dialog, DWL_USER));
}

INT_PTR CALLBACK AdvancedConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongA(dialog, DWL_USER, static_cast<LONG>(lParam));
        showSettings(dialog, settingsKeyOf(dialog));
        return TRUE; // the platform focuses OK, the first tab stop
    case WM_COMMAND:
        // The buttons' own clicks and any command with a notification code
        // fall through: the automatic controls keep their state themselves.
        if (wParam == IDOK) {
            storeSettings(dialog, settingsKeyOf(dialog));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

int32_t runAdvancedConfigDialog(HWND parentWindow, HKEY settingsKey) {
    const INT_PTR result =
        DialogBoxParamA(moduleState().instanceHandle, MAKEINTRESOURCEA(IDD_ADVANCED_CONFIG),
                        parentWindow, AdvancedConfigDlgProc, reinterpret_cast<LPARAM>(settingsKey));
    return result == IDOK ? 1 : 0;
}
