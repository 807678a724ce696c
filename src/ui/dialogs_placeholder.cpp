// Placeholder until the dialogs land.
#include "dialogs.h"

int32_t runAboutDialog(HWND) { return -1; }
int32_t runAdvancedConfigDialog(HWND, HKEY) { return 0; }
