// The built BLADEENC.DLL (build\bin), loaded by path and called through its
// five exports, as the plug-in calls it but without the plug-in.
#pragma once

#include "encoder/entry_points.h"

#include <windows.h>

#include <string>

class RealEncoderLibrary {
  public:
    RealEncoderLibrary();
    ~RealEncoderLibrary();
    RealEncoderLibrary(const RealEncoderLibrary&) = delete;
    RealEncoderLibrary& operator=(const RealEncoderLibrary&) = delete;

    // False, with the reason in error(), when the file or an export is missing.
    bool loaded() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    EncoderEntryPoints api{};

  private:
    HMODULE module_ = nullptr;
    std::string error_;
};
