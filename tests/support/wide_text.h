// Text between the tests' UTF-8 and the UTF-16 of the wide Windows calls.
#pragma once

#include <string>

std::wstring wideText(const std::string& utf8);
std::string utf8Text(const std::wstring& wide);
