/*
 * Reads parts of files through Win32 and turns failures into messages that name the path. Each
 * function opens the file afresh, does its one read and lets FileHandle close it on return, so no
 * handle or position carries over between calls. The buffers are first sized for what is asked and
 * then cut to what arrived.
 */
#include "file_io.h"

#include "windows_error.h"

#include <windows.h>

namespace {

// Owns one read-only handle; copying is barred because two owners would close it twice.
class FileHandle {
  public:
    explicit FileHandle(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

bool openFailed(const std::string& path, std::string& error) {
    // Taken first, because the attribute lookup below can overwrite the thread's last error.
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        error = "cannot read " + path + ": it is a folder";
    else
        error = "cannot read " + path + ": " + windowsErrorText(code);
    return false;
}

} // namespace

bool readFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                  uint64_t& fileSize, std::string& error) {
    FileHandle file(path);
    if (file.get() == INVALID_HANDLE_VALUE)
        return openFailed(path, error);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) {
        error = "cannot read " + path + ": " + windowsErrorText(GetLastError());
        return false;
    }
    fileSize = static_cast<uint64_t>(size.QuadPart);
    // With maxBytes 44, a 100-byte file gives a 44-byte buffer and a 30-byte file gives 30.
    bytes.resize(fileSize < maxBytes ? static_cast<size_t>(fileSize) : maxBytes);
    DWORD got = 0;
    // An empty file or a maxBytes of 0 skips the read and succeeds with no bytes.
    if (!bytes.empty() &&
        !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
        error = "cannot read " + path + ": " + windowsErrorText(GetLastError());
        return false;
    }
    bytes.resize(got);
    return true;
}

bool fileSizeOf(const std::string& path, uint64_t& size, std::string& error) {
    std::vector<uint8_t> none;
    // A limit of 0 means the file is opened and measured, but no data is read.
    return readFileHead(path, 0, none, size, error);
}

bool readFileAt(const std::string& path, uint64_t offset, size_t count, std::vector<uint8_t>& bytes,
                std::string& error) {
    FileHandle file(path);
    if (file.get() == INVALID_HANDLE_VALUE)
        return openFailed(path, error);
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    bytes.resize(count);
    DWORD got = 0;
    // Seeking past the end is not an error in Windows; the read then returns 0 bytes and the
    // result is empty.
    if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN) ||
        (count > 0 &&
         !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(count), &got, nullptr))) {
        error = "cannot read " + path + ": " + windowsErrorText(GetLastError());
        return false;
    }
    // Callers must check the size, as success does not promise count bytes.
    bytes.resize(got);
    return true;
}
