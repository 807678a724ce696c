// The system's own wording for a Windows error code, for messages to the user
// (in UTF-8, as the host keeps its texts).
#pragma once

#include <windows.h>

#include <string>

// Without the trailing line end and full stop; "Windows error N" when the
// system has no text for the code.
std::string windowsErrorText(DWORD code);
