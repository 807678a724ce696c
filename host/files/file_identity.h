// Which file a path names, whatever its spelling: short names, the \\?\ and
// \\.\ forms, links and "..". Two paths name the same file when its volume serial
// number and file index agree.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct FileIdentity {
    DWORD volumeSerial = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;

    bool operator==(const FileIdentity& other) const {
        return volumeSerial == other.volumeSerial && indexHigh == other.indexHigh &&
               indexLow == other.indexLow;
    }
    // Any order, so that identities can be kept in a set.
    bool operator<(const FileIdentity& other) const {
        if (volumeSerial != other.volumeSerial)
            return volumeSerial < other.volumeSerial;
        return indexHigh != other.indexHigh ? indexHigh < other.indexHigh
                                            : indexLow < other.indexLow;
    }
};

// What a file rewritten in place (the same file, perhaps the same size) does
// not keep: its size and the time of its last write.
struct FileStamp {
    uint64_t size = 0;
    uint64_t lastWrite = 0; // FILETIME's 100 ns units

    bool operator==(const FileStamp& other) const {
        return size == other.size && lastWrite == other.lastWrite;
    }
};

// False when nothing can be opened at the path (it does not exist, say).
bool identifyFile(const std::string& path, FileIdentity& identity);
// The same, with the file's size; with its stamp.
bool identifyFile(const std::string& path, FileIdentity& identity, uint64_t& size);
bool identifyFile(const std::string& path, FileIdentity& identity, FileStamp& stamp);

// The files a command reads, taken when the command starts, so that no
// output can be one of them.
class InputFiles {
  public:
    // An input that cannot be opened is left out: reading it fails later with
    // the system's reason, and no output can be it.
    void add(const std::string& path);
    // The input that `outputPath` already is, or nullptr.
    const std::string* sameFileAs(const std::string& outputPath) const;

  private:
    struct Input {
        std::string path;
        FileIdentity identity;
    };
    std::vector<Input> inputs_;
};
