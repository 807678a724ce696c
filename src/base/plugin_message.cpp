/*
 * Shows a modal box that blocks the caller until dismissed.
 */
#include "base/plugin_message.h"

#include <windows.h>

void showPlugInMessage(const char* text) {
    MessageBoxA(nullptr, text, "Vantrel", MB_OK);
}
