// A module's version resource and the file version it gives.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// As GetFileVersionInfoW reads it; empty for a file without one.
std::vector<BYTE> versionResourceOf(const std::wstring& path);

// "1.2.0.3"; "" for a resource without the fixed part (or none at all).
std::string fileVersionIn(const std::vector<BYTE>& resource);
std::string fileVersionOf(const std::wstring& path);
