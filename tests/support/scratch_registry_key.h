// A fresh registry key under HKEY_CURRENT_USER for one test, deleted with its
// values when the test ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class ScratchRegistryKey {
  public:
    ScratchRegistryKey();
    ~ScratchRegistryKey();
    ScratchRegistryKey(const ScratchRegistryKey&) = delete;
    ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

    HKEY key() const { return key_; }
    const std::string& path() const { return path_; } // below HKEY_CURRENT_USER

    // The same key opened again with only the right to read values.
    HKEY openReadOnly() const;

    void setDword(const char* name, uint32_t value) const;
    void setString(const char* name, const char* value) const;
    void setQword(const char* name, uint64_t value) const;
    void setBinary(const char* name, const std::vector<uint8_t>& data) const;

    bool exists(const char* name) const;
    // The value's type and data; false when it is missing.
    bool read(const char* name, DWORD& type, std::vector<uint8_t>& data) const;
    // A REG_DWORD value's number; false when missing or of another type.
    bool readDword(const char* name, uint32_t& value) const;

  private:
    std::string path_;
    HKEY key_ = nullptr;
};
