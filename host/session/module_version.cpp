/*
 * Reads a file's version resource into a byte vector and formats the four-part file version from
 * its fixed block. An empty vector stands for every failure to read, and the formatting step turns
 * that into an empty string.
 */
#include "session/module_version.h"

std::vector<BYTE> versionResourceOf(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<BYTE> data(size);
    // A failed read would leave a buffer of zeros; clearing it lets callers test for emptiness
    // alone.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        data.clear();
    return data;
}

std::string fileVersionIn(const std::vector<BYTE>& resource) {
    void* value = nullptr;
    UINT valueSize = 0;
    if (resource.empty() || !VerQueryValueW(resource.data(), L"\\", &value, &valueSize) ||
        valueSize < sizeof(VS_FIXEDFILEINFO))
        return std::string();
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(fixed->dwFileVersionLS));
}

std::string fileVersionOf(const std::wstring& path) {
    std::vector<BYTE> resource = versionResourceOf(path);
    return fileVersionIn(resource);
}
