// Owners of what a stream's set-up acquires: the encoder stream and the
// output file (the two buffers are std::unique_ptr). Each releases what it
// holds when the stream is destroyed, unless it was released on purpose
// first, as the close does to learn each release's result.
#pragma once

#include "base/module_state.h"

#include <cstdio>

// An encoder stream of BLADEENC.DLL, closed with beCloseStream.
class OwnedEncoderStream {
  public:
    OwnedEncoderStream() = default;
    ~OwnedEncoderStream() { release(); }
    OwnedEncoderStream(const OwnedEncoderStream&) = delete;
    OwnedEncoderStream& operator=(const OwnedEncoderStream&) = delete;

    // Where beInitStream stores the handle; adopt() once it succeeded.
    EncoderStreamHandle* slot() { return &handle_; }
    void adopt() { open_ = true; }
    EncoderStreamHandle handle() const { return handle_; }

    // beCloseStream's result, or kEncoderOk when nothing is open.
    int32_t release() {
        if (!open_)
            return kEncoderOk;
        open_ = false;
        return encoderApi().beCloseStream(handle_);
    }

  private:
    EncoderStreamHandle handle_ = 0;
    bool open_ = false;
};

// The output file, opened with the C library.
class OwnedOutputFile {
  public:
    OwnedOutputFile() = default;
    ~OwnedOutputFile() { close(); }
    OwnedOutputFile(const OwnedOutputFile&) = delete;
    OwnedOutputFile& operator=(const OwnedOutputFile&) = delete;

    // msvcrt's fopen shares the file with every other opener.
    bool open(const char* fileName) {
        file_ = std::fopen(fileName, "w+b");
        return file_ != nullptr;
    }
    FILE* get() const { return file_; }

    // Flushes and closes; false when either failed. Buffered output reaches
    // the disk only here, so a full disk shows here.
    bool close() {
        if (file_ == nullptr)
            return true;
        bool ok = std::fflush(file_) == 0;
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        return ok;
    }

  private:
    FILE* file_ = nullptr;
};
