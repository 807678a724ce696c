// A kernel handle with one owner, closed when the owner goes.
#pragma once

#include <windows.h>

// Copying is deleted because two owners would close the same handle twice.
class OwnedHandle {
  public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return handle_; }
    // For calls that return a handle through a pointer: the old one is closed first, so it is not
    // lost when overwritten.
    HANDLE* out() {
        reset();
        return &handle_;
    }
    void reset(HANDLE handle = nullptr) {
        // Win32 calls report failure with either value, depending on the function; neither may be
        // closed.
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = handle;
    }

  private:
    HANDLE handle_ = nullptr;
};
