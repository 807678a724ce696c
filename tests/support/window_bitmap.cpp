/*
 * Copies the window's rectangle from the screen into a bitmap in memory, then writes the two BMP
 * headers and the pixels to the file. Anything that covers the window is therefore in the picture.
 * The result is true only if the copy, the three writes and the close all succeed.
 */
#include "window_bitmap.h"

#include <cstdio>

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
    // The bitmap owns the memory behind bits, so the pixels must be written before it is deleted.
    const HBITMAP bitmap = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    // What is on the screen: WM_PRINT leaves the controls out under Wine.
    const HDC screenDc = GetDC(nullptr);
    const BOOL copied =
        BitBlt(memoryDc, 0, 0, width, height, screenDc, frame.left, frame.top, SRCCOPY);
    ReleaseDC(nullptr, screenDc);
    // GDI may still hold the copy in its batch; it must be done before bits is read directly.
    GdiFlush();

    // BMP rows are padded to a multiple of 4 bytes: 101 pixels take 303 bytes, stored as 304.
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
        // The close comes first in the condition, so the file is closed after a failed write too.
        written = std::fclose(out) == 0 && written;
    }
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memoryDc, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return written;
}
