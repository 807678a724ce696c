#include "files/temporary_file.h"

#include "files/output_name.h"
#include "platform/system_path.h"
#include "platform/unicode_text.h"
#include "platform/windows_error.h"
#include "naming/file_paths.h"

#include <algorithm>
#include <vector>

namespace {

// Attempts at a fresh name before giving up: each one found taken means
// someone else's file sits at a name built from this process's id.
constexpr int kNameAttempts = 1000;

// Raised with InterlockedIncrement, so threads creating files at the same moment get different
// numbers.
volatile LONG gNameCounter = 0;

// The temporaries on disk, shared with the console event handler's thread.
class LiveTemporaries {
  public:
    LiveTemporaries() { InitializeCriticalSection(&lock_); }
    void add(const std::wstring& path) {
        EnterCriticalSection(&lock_);
        paths_.push_back(path);
        LeaveCriticalSection(&lock_);
    }
    void drop(const std::wstring& path) {
        EnterCriticalSection(&lock_);
        paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
        LeaveCriticalSection(&lock_);
    }
    size_t count() {
        EnterCriticalSection(&lock_);
        const size_t count = paths_.size();
        LeaveCriticalSection(&lock_);
        return count;
    }
    // Holds the lock throughout, so add and drop on other threads wait. The paths stay listed, and
    // count still includes them afterwards.
    void removeAll() {
        EnterCriticalSection(&lock_);
        for (const std::wstring& path : paths_)
            DeleteFileW(path.c_str());
        LeaveCriticalSection(&lock_);
    }

  private:
    CRITICAL_SECTION lock_;
    std::vector<std::wstring> paths_;
};

// Built on first use, so the lock is initialised before anyone can enter it.
LiveTemporaries& liveTemporaries() {
    static LiveTemporaries live;
    return live;
}

constexpr wchar_t kNameStart[] = L".vantrel-host-";
constexpr wchar_t kNameEnd[] = L".partial";

std::wstring temporaryName() {
    const LONG counter = InterlockedIncrement(&gNameCounter);
    return kNameStart + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter) +
           kNameEnd;
}

// ".vantrel-host-PID-N.partial" with this PID and any counter.
bool isTemporaryNameOf(const std::wstring& name, DWORD processId) {
    // For process 42, ".vantrel-host-42-7.partial" leaves the counter "7". The dash after the id
    // keeps process 4 from claiming a file of process 42, and the length test refuses a name with
    // no counter.
    const std::wstring start = kNameStart + std::to_wstring(processId) + L"-";
    const std::wstring end = kNameEnd;
    if (name.size() <= start.size() + end.size() || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::wstring counter = name.substr(start.size(), name.size() - start.size() - end.size());
    return counter.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// Both codes are needed: CreateFileW with CREATE_NEW reports the first, a rename onto an existing
// name the second.
bool nameTaken(DWORD code) {
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

} // namespace

TemporaryFile::~TemporaryFile() {
    remove();
}

Outcome TemporaryFile::create(const std::string& finalPath) {
    const std::string folderPart = folderOf(finalPath);
    std::wstring folder = fullPath(systemPath(folderPart.empty() ? "." : folderPart));
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::wstring path = systemPath(utf8Of(folder + temporaryName()));
        // Read and write shared with the plug-in, which opens the file again;
        // deleting and renaming refused to everyone while the run holds it.
        // Writing lets this handle flush the file and write it itself.
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            path_ = path;
            reservation_.reset(file);
            liveTemporaries().add(path_);
            return Outcome::success();
        }
        const DWORD code = GetLastError();
        if (!nameTaken(code))
            return Outcome::failure("cannot write " + finalPath + ": " + windowsErrorText(code) +
                                    " (check that its folder exists and is writable)");
    }
    return Outcome::failure("cannot write " + finalPath +
                            ": every temporary name tried in its folder is taken");
}

Outcome TemporaryFile::plugInPath(std::string& path) const {
    if (path_.size() < MAX_PATH && fitsAnsi(path_)) {
        path = utf8ToAnsi(utf8Of(path_));
        return Outcome::success();
    }
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(path_.c_str(), shortPath, MAX_PATH);
    if (length > 0 && length < MAX_PATH && fitsAnsi(shortPath)) {
        path = utf8ToAnsi(utf8Of(shortPath));
        return Outcome::success();
    }
    return Outcome::failure(
        "the folder " + utf8Of(path_.substr(0, path_.find_last_of(L'\\'))) +
        " cannot be handed to the plug-in (its path is longer than " + std::to_string(MAX_PATH) +
        " characters or holds characters outside the ANSI code page, and it has no short name): "
        "write into another folder");
}

// Also 0 once the file was removed or put in place, because the handle is closed by then.
uint64_t TemporaryFile::size() const {
    LARGE_INTEGER size;
    if (!reservation_.valid() || !GetFileSizeEx(reservation_.get(), &size))
        return 0;
    return static_cast<uint64_t>(size.QuadPart);
}

Outcome TemporaryFile::write(const std::vector<uint8_t>& bytes) {
    // A short count is caught by the check on disk before the rename.
    DWORD written = 0;
    if (WriteFile(reservation_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                  nullptr))
        return Outcome::success();
    return Outcome::failure(windowsErrorText(GetLastError()));
}

namespace {

std::string lostBytes(uint64_t onDisk, uint64_t meant) {
    return "the file on disk holds " + std::to_string(onDisk) + " bytes of the " +
           std::to_string(meant) + " written (is the disk full?)";
}

// Reads the last bytes.size() bytes: for a size of 1000 and 16 bytes, from offset 984. The size
// must not be below bytes.size(), or the subtraction wraps; checkOnDisk tests that first. The
// offset goes to the system in two 32-bit halves, so files above 4 GB work.
bool readEnd(HANDLE file, uint64_t size, std::vector<uint8_t>& bytes) {
    OVERLAPPED at{};
    const uint64_t offset = size - bytes.size();
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    return ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, &at) &&
           got == bytes.size();
}

// The last part of a path as the system compares names: either case, and
// without the trailing dots and blanks that a plain path drops.
std::wstring comparableName(const std::wstring& path) {
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        name.pop_back();
    if (!name.empty())
        CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
    return name;
}

// The name the file at `path` has in its folder's listing; "" when the
// listing shows none.
std::wstring nameInListing(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(path.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return L"";
    FindClose(search);
    return entry.cFileName;
}

} // namespace

Outcome TemporaryFile::checkOnDisk(const std::string& finalPath, const MeantContent& meant,
                                   CompleteFile& done) {
    LARGE_INTEGER size;
    BY_HANDLE_FILE_INFORMATION information;
    if (!FlushFileBuffers(reservation_.get()) || !GetFileSizeEx(reservation_.get(), &size) ||
        !GetFileInformationByHandle(reservation_.get(), &information))
        return Outcome::failure("cannot write " + finalPath + ": " +
                                windowsErrorText(GetLastError()));
    done.bytes = static_cast<uint64_t>(size.QuadPart);
    done.identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
                     information.nFileIndexLow};
    std::string fault;
    if (meant.atLeast ? done.bytes < meant.bytes : done.bytes != meant.bytes)
        fault = lostBytes(done.bytes, meant.bytes);
    std::vector<uint8_t> ending(meant.ending.size());
    if (fault.empty() && !ending.empty() &&
        (done.bytes < ending.size() || !readEnd(reservation_.get(), done.bytes, ending) ||
         ending != meant.ending))
        fault = "the file on disk does not end with the " + std::to_string(ending.size()) +
                " bytes written last (is the disk full?)";
    if (fault.empty())
        return Outcome::success();
    return Outcome::failure("a write failed: " + fault);
}

Outcome TemporaryFile::putInPlace(const std::string& finalPath, bool replace,
                                  const MeantContent& meant, CompleteFile& done) {
    const Outcome checked = checkOnDisk(finalPath, meant, done);
    if (!checked.ok) {
        remove();
        return checked;
    }
    reservation_.reset();
    // The rename below refuses a file that is there; this sees links that
    // lead nowhere too, which a rename without replacing may take over.
    if (!replace) {
        const Outcome free = checkOutputFree(finalPath, false);
        if (!free.ok) {
            remove();
            return free;
        }
    }
    if (!MoveFileExW(path_.c_str(), systemPath(finalPath).c_str(),
                     replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        const DWORD code = GetLastError();
        remove();
        if (!replace && nameTaken(code))
            return Outcome::failure(finalPath + " already exists (written meanwhile by someone "
                                                "else); it was left as it is: give --overwrite "
                                                "to replace it");
        return Outcome::failure("cannot put the finished file in place as " + finalPath + ": " +
                                windowsErrorText(code));
    }
    return checkNameTaken(finalPath);
}

// A system may keep less of a name than it was given, and say nothing (Wine
// keeps 255 bytes of a UTF-8 name): the file then sits under a name no one
// meant, perhaps over another output. It is taken back and removed, and the
// output fails.
Outcome TemporaryFile::checkNameTaken(const std::string& finalPath) {
    const std::wstring meant = systemPath(finalPath);
    const std::wstring taken = nameInListing(meant);
    if (!taken.empty() && comparableName(taken) == comparableName(meant)) {
        liveTemporaries().drop(path_);
        path_.clear();
        return Outcome::success();
    }
    std::string error = "cannot put the finished file in place as " + finalPath + ": the system ";
    if (taken.empty()) {
        error += "shows no file under that name after the rename";
    } else {
        error += "kept its name as " + utf8Of(taken) + " (is the name too long for it?)";
        const std::wstring folder = meant.substr(0, meant.find_last_of(L"\\/") + 1);
        MoveFileExW((folder + taken).c_str(), path_.c_str(), 0);
    }
    remove();
    return Outcome::failure(error);
}

// The handle is closed first, since it bars deletion while open. Calling this again, or before
// create, does nothing.
void TemporaryFile::remove() {
    reservation_.reset();
    if (path_.empty())
        return;
    DeleteFileW(path_.c_str());
    liveTemporaries().drop(path_);
    path_.clear();
}

// Tests the last path component, or the whole text when it has no separator. The result speaks of
// the name alone; whether the deletion worked is not reported.
bool removeTemporaryOf(const std::wstring& path, DWORD processId) {
    const size_t slash = path.find_last_of(L"\\/");
    if (!isTemporaryNameOf(path.substr(slash == std::wstring::npos ? 0 : slash + 1), processId))
        return false;
    DeleteFileW(path.c_str());
    return true;
}

size_t temporariesOnDisk() {
    return liveTemporaries().count();
}

void removeTemporariesOnDisk() {
    liveTemporaries().removeAll();
}
