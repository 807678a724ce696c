#include "support/scratch_folder.h"

#include "support/test_paths.h"
#include "support/wide_text.h"

#include <windows.h>

#include <cstdio>

namespace {

void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + name;
            // A folder link is neither followed nor removed: through a link
            // to a folder above, the walk would empty folders that are not
            // the test's, and Wine's RemoveDirectoryW on a folder link
            // removes its target. Such a link (and so the scratch folder)
            // stays; tests remove the links they make themselves.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path + L"\\");
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

void removeTree(const std::string& folder) {
    removeTree(widePath(folder));
}

} // namespace

std::wstring widePath(const std::string& utf8) {
    std::wstring wide = wideText(utf8);
    // Long paths (a 255-character name in a deep folder) need the \\?\ form.
    if (wide.size() >= MAX_PATH - 12 && wide.compare(0, 2, L"\\\\") != 0)
        wide = L"\\\\?\\" + wide;
    return wide;
}

ScratchFolder::ScratchFolder() {
    static unsigned counter = 0;
    const std::string root = testProgramFolder() + "scratch\\";
    CreateDirectoryA(root.c_str(), nullptr);
    // Each test program runs under a wine server of its own (support/run_test), and process ids
    // repeat from one server to the next: the runner's Linux process id keeps the names of
    // tests running at once apart. And the folder is made new, never taken over: one a
    // crashed run left under this name stays as it is.
    char run[32] = "";
    const DWORD length = GetEnvironmentVariableA("VANTREL_TEST_RUN", run, sizeof run);
    const std::string runPart = length > 0 && length < sizeof run ? std::string(run) + "-" : "";
    do
        path_ = root + runPart + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter) + "\\";
    while (!CreateDirectoryA(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

ScratchFolder::~ScratchFolder() {
    removeTree(path_);
}

bool fileExists(const std::string& path) {
    return GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = _wfopen(widePath(path).c_str(), L"rb");
    if (file == nullptr)
        return bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    return bytes;
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = _wfopen(widePath(path).c_str(), L"wb");
    if (file == nullptr)
        return;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

bool fileHeldOpen(const std::string& path) {
    const HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}
