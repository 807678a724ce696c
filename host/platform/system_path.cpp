#include "platform/system_path.h"

#include "platform/unicode_text.h"

#include <windows.h>

#include <vector>

namespace {

// Below MAX_PATH with room for the 8.3 name CreateDirectoryW insists on.
constexpr size_t kPlainPathLimit = MAX_PATH - 12;

bool hasPrefix(const std::wstring& path, const wchar_t* prefix) {
    return path.compare(0, wcslen(prefix), prefix) == 0;
}

} // namespace

std::wstring fullPath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return std::wstring();
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size())
        return std::wstring();
    return std::wstring(buffer.data(), length);
}

std::wstring systemPath(const std::string& utf8Path) {
    const std::wstring path = widen(utf8Path);
    if (hasPrefix(path, L"\\\\?\\") || hasPrefix(path, L"\\\\.\\"))
        return path;
    // A short relative name can still make a long path inside a deep folder.
    const std::wstring full = fullPath(path);
    if (full.empty() || full.size() < kPlainPathLimit)
        return path;
    if (hasPrefix(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
