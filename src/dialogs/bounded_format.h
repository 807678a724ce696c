// wsprintf formatting into a fixed buffer that can never overflow.
#pragma once

#include <windows.h>

#include <cstdarg>

// Formats like wvsprintfA and keeps as much of the result as fits in
// destination: at most destinationSize - 1 characters and the NUL.
void formatBounded(char* destination, int destinationSize, const char* format, va_list arguments);
