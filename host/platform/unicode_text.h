// The host keeps every text in UTF-8 and turns it into what each side takes:
// UTF-16 for the system's wide calls, the ANSI code page for the plug-in.
#pragma once

#include <string>

std::wstring widen(const std::string& utf8);
std::string utf8Of(const std::wstring& wide);
std::string utf8Of(const wchar_t* wide);

// UTF-8 text in the ANSI code page; characters it lacks become '?'.
std::string utf8ToAnsi(const std::string& utf8);
std::string ansiToUtf8(const std::string& ansi);

// True when the text survives the ANSI code page unchanged.
bool fitsAnsi(const std::wstring& wide);
