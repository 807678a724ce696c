/*
 * Wraps a Windows file handle and keeps its size and position in memory, so asking for either
 * needs no system call. Both ways of opening end by measuring the file, which sets the size once;
 * reads and seeks move the position only after the system call has succeeded.
 */
#include "decoders/stream_file.h"

#include "platform/file_io.h"
#include "platform/system_path.h"
#include "platform/windows_error.h"

#include <windows.h>

// Call it right after the failed system call, before another one can replace the thread's last
// error. Returns false so that callers can return its result directly.
bool StreamFile::fail(const char* what) {
    error_ = std::string("cannot ") + what + " " + path_ + ": " + windowsErrorText(GetLastError());
    return false;
}

bool StreamFile::open(const std::string& path) {
    path_ = path;
    const HANDLE handle = CreateFileW(systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return fail("open");
    handle_.reset(handle);
    return measure();
}

bool StreamFile::openInput(const std::string& path) {
    path_ = path;
    return openFileToRead(path, handle_, error_) && measure();
}

bool StreamFile::measure() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.get(), &size))
        return fail("read");
    size_ = static_cast<uint64_t>(size.QuadPart);
    position_ = 0;
    return true;
}

bool StreamFile::read(void* bytes, size_t count, size_t& got) {
    got = 0;
    // One ReadFile takes at most 4 GB; decoders ask for far less.
    const DWORD wanted = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD read = 0;
    if (wanted > 0 && !ReadFile(handle_.get(), bytes, wanted, &read, nullptr))
        return fail("read");
    // May be less than `count` before the end of the file, as one call is capped at 1 GB.
    got = read;
    position_ += read;
    return true;
}

bool StreamFile::seek(uint64_t offset) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_.get(), position, nullptr, FILE_BEGIN))
        return fail("seek in");
    position_ = offset;
    return true;
}
