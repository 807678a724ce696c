// The two modal dialogs, run from the module's own templates.
#pragma once

#include <windows.h>

#include <cstdint>

// The modal result unchanged: 1 OK, 2 Cancel, or the platform's failure value.
int32_t runAboutDialog(HWND parentWindow);

// 1 when the dialog ended with OK (the five settings written), else 0.
int32_t runAdvancedConfigDialog(HWND parentWindow, HKEY settingsKey);
