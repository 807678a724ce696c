/*
 * Tells whether two paths lead to the same file by the volume serial and file index the system
 * reports, whatever the spelling of the paths. The shorter overloads pass through to the one
 * taking a stamp, which alone asks the system. The input list uses them to find whether an output
 * path is one of its files.
 */
#include "files/file_identity.h"

#include "platform/owned_handle.h"
#include "platform/system_path.h"

bool identifyFile(const std::string& path, FileIdentity& identity) {
    uint64_t size = 0;
    return identifyFile(path, identity, size);
}

bool identifyFile(const std::string& path, FileIdentity& identity, uint64_t& size) {
    FileStamp stamp;
    if (!identifyFile(path, identity, stamp))
        return false;
    size = stamp.size;
    return true;
}

// Both results are written only on success, from a single query.
bool identifyFile(const std::string& path, FileIdentity& identity, FileStamp& stamp) {
    // No access asked for: works on files held open by others, never blocks
    // them; backup semantics let folders be opened too.
    const OwnedHandle file(CreateFileW(
        systemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &information))
        return false;
    identity.volumeSerial = information.dwVolumeSerialNumber;
    identity.indexHigh = information.nFileIndexHigh;
    identity.indexLow = information.nFileIndexLow;
    // The halves are widened before the shift: high 1 and low 5 give 4294967301.
    stamp.size = (uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    stamp.lastWrite = (uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                      information.ftLastWriteTime.dwLowDateTime;
    return true;
}

// A path that cannot be identified is dropped silently and will never match.
void InputFiles::add(const std::string& path) {
    Input input{path, {}};
    if (identifyFile(path, input.identity))
        inputs_.push_back(input);
}

// Null also when the output does not exist yet. The pointer leads into the stored entry, so it
// must not outlive this object.
const std::string* InputFiles::sameFileAs(const std::string& outputPath) const {
    FileIdentity output;
    if (!identifyFile(outputPath, output))
        return nullptr;
    for (const Input& input : inputs_)
        if (input.identity == output)
            return &input.path;
    return nullptr;
}
