// An input file read front to back by a decoder's callbacks, with seeks:
// opened by its UTF-8 path through the wide calls (any name a folder can
// hold), shared for reading only. Every failure keeps the system's reason.
#pragma once

#include "platform/owned_handle.h"

#include <cstddef>
#include <cstdint>
#include <string>

class StreamFile {
  public:
    StreamFile() = default;
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    bool open(const std::string& path);
    // A file the user named as input: a failure is worded as the host's
    // other reads of inputs word it ("cannot read PATH: ...").
    bool openInput(const std::string& path);
    bool isOpen() const { return handle_.valid(); }
    // Up to `count` bytes; `got` is 0 at the end of the file.
    bool read(void* bytes, size_t count, size_t& got);
    bool seek(uint64_t offset);
    uint64_t position() const { return position_; }
    uint64_t size() const { return size_; }
    const std::string& error() const { return error_; } // "cannot read PATH: reason"

  private:
    bool fail(const char* what);
    bool measure();

    OwnedHandle handle_;
    std::string path_;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    std::string error_;
};
