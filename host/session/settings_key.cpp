/*
 * Chooses the key's path when constructed, opens it on request and closes it on destruction, so
 * the handle from get() is usable only after open() succeeds and while this object lives.
 */
#include "session/settings_key.h"

#include "platform/windows_error.h"

#include <cstdlib>

HostSettingsKey::HostSettingsKey() {
    const char* override = std::getenv("VANTREL_HOST_SETTINGS_KEY");
    // A variable set to nothing counts as unset.
    path_ = override != nullptr && *override != '\0' ? override : kHostSettingsKeyPath;
}

HostSettingsKey::~HostSettingsKey() {
    if (key_ != nullptr)
        RegCloseKey(key_);
}

Outcome HostSettingsKey::open() {
    const LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    if (result != ERROR_SUCCESS) {
        // The destructor closes any handle that is not null.
        key_ = nullptr;
        return Outcome::failure("cannot open the settings key " + displayName() + ": " +
                                windowsErrorText(static_cast<DWORD>(result)));
    }
    return Outcome::success();
}
