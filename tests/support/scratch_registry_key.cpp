/*
 * Creates a key named after the process and a counter, writes and reads values through the one
 * handle it holds, and deletes the key at the end. The setters report no failure, so a test learns
 * of one by reading the value back.
 */
#include "support/scratch_registry_key.h"

namespace {
constexpr char kTestRoot[] = "Software\\Vantrel Tests";
}

ScratchRegistryKey::ScratchRegistryKey() {
    static unsigned counter = 0;
    // The process id separates programs running together, the counter the keys within one: process
    // 1234 makes "1234-1", then "1234-2".
    path_ = std::string(kTestRoot) + "\\" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter);
    RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
}

ScratchRegistryKey::~ScratchRegistryKey() {
    if (key_ != nullptr)
        RegCloseKey(key_);
    // Takes the values along but refuses a key that has subkeys; the shared parent key stays.
    RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
}

HKEY ScratchRegistryKey::openReadOnly() const {
    // The caller must close this handle; it is null when the open fails.
    HKEY readOnly = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_QUERY_VALUE, &readOnly);
    return readOnly;
}

void ScratchRegistryKey::setDword(const char* name, uint32_t value) const {
    RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void ScratchRegistryKey::setString(const char* name, const char* value) const {
    // The + 1 stores the closing zero as well: "abc" takes 4 bytes.
    RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(lstrlenA(value) + 1));
}

void ScratchRegistryKey::setQword(const char* name, uint64_t value) const {
    RegSetValueExA(key_, name, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void ScratchRegistryKey::setBinary(const char* name, const std::vector<uint8_t>& data) const {
    RegSetValueExA(key_, name, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
}

bool ScratchRegistryKey::exists(const char* name) const {
    return RegQueryValueExA(key_, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool ScratchRegistryKey::read(const char* name, DWORD& type, std::vector<uint8_t>& data) const {
    DWORD size = 0;
    // With no buffer this call only reports the size, which the second call needs to fill data.
    if (RegQueryValueExA(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    data.resize(size);
    return RegQueryValueExA(key_, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
}

bool ScratchRegistryKey::readDword(const char* name, uint32_t& value) const {
    DWORD type = 0;
    std::vector<uint8_t> data;
    if (!read(name, type, data) || type != REG_DWORD || data.size() != 4)
        return false;
    // The lowest byte comes first: 01 02 00 00 gives 1 + 2 * 256 = 513.
    value = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24);
    return true;
}
