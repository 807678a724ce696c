#include "files/extraction_log_input.h"

#include "platform/file_io.h"
#include "platform/system_path.h"
#include "platform/unicode_text.h"
#include "readers/file_paths.h"

#include <windows.h>

#include <vector>

namespace {

// Logs are tens of kilobytes; anything far larger is not one.
constexpr size_t kMostLogBytes = 4 << 20;

bool endsWithLogExtension(const std::wstring& name) {
    return name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".log") == 0;
}

// The .log files in the folder (the pattern alone would also match longer
// extensions through their short names).
std::vector<std::string> logsIn(const std::string& folder) {
    std::vector<std::string> logs;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(systemPath(joinPath(folder, "*.log")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return logs;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            endsWithLogExtension(found.cFileName))
            logs.push_back(joinPath(folder, utf8Of(found.cFileName)));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return logs;
}

std::string logBeside(const std::string& cuePath) {
    const std::string sameName = withExtension(cuePath, ".log");
    if (GetFileAttributesW(systemPath(sameName).c_str()) != INVALID_FILE_ATTRIBUTES)
        return sameName;
    const std::vector<std::string> logs = logsIn(folderOf(cuePath));
    return logs.size() == 1 ? logs.front() : "";
}

} // namespace

Outcome openLogBeside(const std::string& cuePath, LogInput& input) {
    input = LogInput{};
    input.path = logBeside(cuePath);
    if (input.path.empty())
        return Outcome::success();
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string error;
    if (!readFileHead(input.path, kMostLogBytes + 1, bytes, size, error))
        return Outcome::failure("the log " + input.path + " cannot be read: " + error);
    if (size > kMostLogBytes)
        return Outcome::failure("the log " + input.path + " is too large to be an extraction log");
    Outcome read = readExtractionLog(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), input.log);
    if (!read.ok)
        read.error = "the log " + input.path + " is not read: " + read.error;
    return read;
}
