// The file an output is written under until it is complete: created new
// (never anything that was there before) in the output's folder, under a name
// no other run picks: ".vantrel-host-PID-N.partial", the process id and a
// counter. It is removed on every way out but a kill; one left by a killed
// run is known by that name and is never taken for output.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class TemporaryFile {
  public:
    TemporaryFile() = default;
    ~TemporaryFile(); // removes the file unless it was put in place
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file beside `finalPath` (UTF-8). It stays open, with
    // others barred from deleting or renaming it, until put in place.
    bool create(const std::string& finalPath, std::string& error);

    // The path in the ANSI code page for the plug-in, which opens the file
    // again: the temporary's name is ASCII, and the folder's path is given as
    // it is when the code page holds it, else in its short form.
    bool plugInPath(std::string& path, std::string& error) const;

    const std::wstring& path() const { return path_; }

    // The file's size as it is now.
    uint64_t size() const;

    // Renames the file to finalPath. Without `replace` a file already there
    // (even one that another run put there meanwhile) makes this fail.
    bool putInPlace(const std::string& finalPath, bool replace, std::string& error);

    // Deletes the file now.
    void remove();

  private:
    std::wstring path_; // absolute, as the wide calls take it
    HANDLE reservation_ = INVALID_HANDLE_VALUE;
};

// Removes `path` if its name is one that process `processId` gives its
// temporaries (for a worker's parent, which holds the ended worker's process
// handle so that no other process can have its id meanwhile); false when it
// is not such a name.
bool removeTemporaryOf(const std::wstring& path, DWORD processId);

// For the console's close, logoff and shutdown events: the temporaries still
// on disk, and their removal (as far as no one holds them open).
size_t temporariesOnDisk();
void removeTemporariesOnDisk();
