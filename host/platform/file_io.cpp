/*
 * Reads input files through Win32 handles, either in one piece or through a window of bytes held
 * in memory. The free functions open the file, act on it and leave the closing to OwnedHandle,
 * while openFileToRead hands the open handle to its caller. Failures come back as false with the
 * reason in `error`, except from WindowedFile::read, which gives no reason. A WindowedFile must be
 * opened before it is read, because its reads are checked against the size taken then.
 */
#include "platform/file_io.h"

#include "platform/system_path.h"
#include "platform/windows_error.h"

#include <windows.h>

#include <cstring>

namespace {

HANDLE openToRead(const std::string& path, DWORD flags) {
    return CreateFileW(systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

constexpr size_t kWindowBytes = 1 << 20;

// Has to run right after the failed call, while GetLastError still holds that call's code.
bool readFailed(const std::string& path, std::string& error) {
    error = "cannot read " + path + ": " + windowsErrorText(GetLastError());
    return false;
}

bool openFailed(const std::string& path, std::string& error) {
    // Taken first, because the attribute lookup below can overwrite the last error.
    const DWORD code = GetLastError();
    // CreateFileW refuses a folder with a plain access error, so the attributes are what tell a
    // folder from a file.
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        error = "cannot read " + path + ": it is a folder";
    else
        error = "cannot read " + path + ": " + windowsErrorText(code);
    return false;
}

// Up to `count` bytes from `offset` on.
bool readAt(HANDLE file, const std::string& path, uint64_t offset, size_t count,
            std::vector<uint8_t>& bytes, std::string& error) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    bytes.resize(count);
    DWORD got = 0;
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) ||
        (count > 0 && !ReadFile(file, bytes.data(), static_cast<DWORD>(count), &got, nullptr)))
        return readFailed(path, error);
    // ReadFile also succeeds when it meets the end: 100 bytes asked for 30 before the end leave 30
    // here.
    bytes.resize(got);
    return true;
}

} // namespace

bool readFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                  uint64_t& fileSize, std::string& error) {
    const OwnedHandle file(openToRead(path, FILE_ATTRIBUTE_NORMAL));
    if (!file.valid())
        return openFailed(path, error);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size))
        return readFailed(path, error);
    fileSize = static_cast<uint64_t>(size.QuadPart);
    // Compared in 64 bits before the cast, so a file size too large for size_t is never cut down.
    return readAt(file.get(), path, 0,
                  fileSize < maxBytes ? static_cast<size_t>(fileSize) : maxBytes, bytes, error);
}

bool fileSizeOf(const std::string& path, uint64_t& size, std::string& error) {
    std::vector<uint8_t> none;
    return readFileHead(path, 0, none, size, error);
}

bool openFileToRead(const std::string& path, OwnedHandle& file, std::string& error) {
    file.reset(openToRead(path, FILE_ATTRIBUTE_NORMAL));
    return file.valid() || openFailed(path, error);
}

bool readFileAt(const std::string& path, uint64_t offset, size_t count, std::vector<uint8_t>& bytes,
                std::string& error) {
    const OwnedHandle file(openToRead(path, FILE_ATTRIBUTE_NORMAL));
    if (!file.valid())
        return openFailed(path, error);
    return readAt(file.get(), path, offset, count, bytes, error);
}

bool WindowedFile::open(const std::string& path, std::string& error) {
    const HANDLE file = openToRead(path, FILE_FLAG_SEQUENTIAL_SCAN);
    if (file == INVALID_HANDLE_VALUE)
        return openFailed(path, error);
    handle_.reset(file);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return readFailed(path, error);
    size_ = static_cast<uint64_t>(size.QuadPart);
    return true;
}

bool WindowedFile::read(uint64_t offset, uint8_t* bytes, size_t count) {
    // The first test keeps size_ - offset from going below zero, and subtracting avoids a sum that
    // a huge count could wrap.
    if (offset > size_ || count > size_ - offset)
        return false;
    // Only a range wholly inside the window is served from memory. With 1048576 bytes held from 0,
    // a read of 100 bytes at 1048500 ends at 1048600, so the window is refilled from 1048500.
    if (offset < windowStart_ || offset + count > windowStart_ + window_.size()) {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        window_.resize(count > kWindowBytes ? count : kWindowBytes);
        DWORD got = 0;
        if (!SetFilePointerEx(handle_.get(), position, nullptr, FILE_BEGIN) ||
            !ReadFile(handle_.get(), window_.data(), static_cast<DWORD>(window_.size()), &got,
                      nullptr)) {
            // With the window empty, the next read of one byte or more goes back to the file.
            window_.clear();
            return false;
        }
        window_.resize(got);
        windowStart_ = offset;
        if (count > got)
            return false;
    }
    std::memcpy(bytes, window_.data() + (offset - windowStart_), count);
    return true;
}
