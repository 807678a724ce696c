// A window as it is on the screen, saved as a 24-bit BMP file: for the
// screenshots in docs/ (WM_PRINT leaves the controls out under Wine).
#pragma once

#include <windows.h>

#include <string>

bool writeBitmap(HWND window, const std::string& path);
