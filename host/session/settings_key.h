// The registry key the host owns and hands to the plug-in for its five
// settings: HKEY_CURRENT_USER\Software\Vantrel Host. The environment variable
// VANTREL_HOST_SETTINGS_KEY names another key below HKEY_CURRENT_USER instead
// (the tests use it to keep their settings apart).
#pragma once

#include "core/outcome.h"

#include <windows.h>

#include <string>

constexpr char kHostSettingsKeyPath[] = "Software\\Vantrel Host";

class HostSettingsKey {
  public:
    HostSettingsKey();
    ~HostSettingsKey();
    HostSettingsKey(const HostSettingsKey&) = delete;
    HostSettingsKey& operator=(const HostSettingsKey&) = delete;

    // Opens (creating it if need be) with the right to read and write values.
    Outcome open();
    HKEY get() const { return key_; }
    // "HKEY_CURRENT_USER\Software\Vantrel Host"
    std::string displayName() const { return "HKEY_CURRENT_USER\\" + path_; }

  private:
    std::string path_;
    HKEY key_ = nullptr;
};
