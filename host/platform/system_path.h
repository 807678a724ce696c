// A path from the command line or a cue sheet (UTF-8) as the wide file calls
// take it. Paths too long for the plain form get the \\?\ prefix, so that any
// file name a folder can hold (up to 255 characters) can be read and written.
#pragma once

#include <string>

std::wstring systemPath(const std::string& utf8Path);

// The absolute form of a path, as the system resolves it ("" when it cannot).
std::wstring fullPath(const std::wstring& path);
