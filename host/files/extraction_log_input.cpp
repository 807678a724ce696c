#include "files/extraction_log_input.h"

#include "files/folder_listing.h"
#include "platform/file_io.h"
#include "platform/system_path.h"
#include "naming/file_paths.h"

#include <windows.h>

#include <vector>

namespace {

// Logs are tens of kilobytes; anything far larger is not one.
constexpr size_t kMostLogBytes = 4 << 20;

// The .log files in the folder.
std::vector<std::string> logsIn(const std::string& folder) {
    std::vector<FolderEntry> entries;
    std::vector<std::string> logs;
    if (listFolder(folder, entries).ok)
        for (const FolderEntry& entry : entries)
            if (!entry.isFolder && hasExtension(entry.path, ".log") &&
                !hasExtension(entry.path, kRipLogSuffix))
                logs.push_back(entry.path);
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
