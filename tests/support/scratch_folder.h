// A fresh folder for one test's files (below build\tests\scratch), removed
// with its files when the test ends; and small helpers for reading them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; } // with a trailing backslash
    std::string file(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

// Paths are UTF-8 (ASCII ones as they are).
bool fileExists(const std::string& path);
std::vector<uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// True while some handle keeps the file open (an exclusive open is refused).
bool fileHeldOpen(const std::string& path);
// A UTF-8 path as the wide calls take it (with \\?\ when it is long and absolute).
std::wstring widePath(const std::string& utf8);
