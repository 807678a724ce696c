// Reading input files, with the system's reason when one cannot be read.
#pragma once

#include "platform/owned_handle.h"

#include <cstdint>
#include <string>
#include <vector>

// Up to maxBytes from the start of the file, and the file's full size.
bool readFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                  uint64_t& fileSize, std::string& error);

bool fileSizeOf(const std::string& path, uint64_t& size, std::string& error);

// The file opened for reading (shared for reading only), for a reader of its
// own; false with the reason, worded as the reads above word it.
bool openFileToRead(const std::string& path, OwnedHandle& file, std::string& error);

// Up to `count` bytes from `offset` on (fewer at the end of the file).
bool readFileAt(const std::string& path, uint64_t offset, size_t count, std::vector<uint8_t>& bytes,
                std::string& error);

// An input file opened for reading anywhere in it, through a window of
// bytes kept in memory, so that files of any size can be walked.
class WindowedFile {
  public:
    WindowedFile() = default;
    WindowedFile(const WindowedFile&) = delete;
    WindowedFile& operator=(const WindowedFile&) = delete;

    bool open(const std::string& path, std::string& error);
    uint64_t size() const { return size_; }
    // False when the bytes cannot be read (a read error, or past the end).
    bool read(uint64_t offset, uint8_t* bytes, size_t count);

  private:
    OwnedHandle handle_;
    uint64_t size_ = 0;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
};
