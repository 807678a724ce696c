// The file an output is written under until it is complete: created new
// (never anything that was there before) in the output's folder, under a name
// no other run picks: ".vantrel-host-PID-N.partial", the process id and a
// counter. It is removed on every way out but a kill; one left by a killed
// run is known by that name and is never taken for output.
#pragma once

#include "core/outcome.h"
#include "files/file_identity.h"
#include "platform/owned_handle.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// What the writer meant to put in the file, as far as the run knows it: its
// size, or the least size and the bytes it ends with. Write calls may report
// success for bytes that never reach the disk (a full disk under Wine), so
// the file on disk is held against this before it takes its name.
struct MeantContent {
    uint64_t bytes = 0;
    bool atLeast = false;        // `bytes` is the least size, not the size
    std::vector<uint8_t> ending; // the last bytes, when known

    static MeantContent exactly(uint64_t bytes) { return {bytes, false, {}}; }
    static MeantContent endingWith(std::vector<uint8_t> ending, uint64_t atLeast) {
        return {atLeast, true, std::move(ending)};
    }
};

// A file put in place: its size on disk as checked, and which file it is
// (it keeps its identity through the rename).
struct CompleteFile {
    uint64_t bytes = 0;
    FileIdentity identity;
};

class TemporaryFile {
  public:
    TemporaryFile() = default;
    ~TemporaryFile(); // removes the file unless it was put in place
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file beside `finalPath` (UTF-8). It stays open, with
    // others barred from deleting or renaming it, until put in place.
    Outcome create(const std::string& finalPath);

    // The path in the ANSI code page for the plug-in, which opens the file
    // again: the temporary's name is ASCII, and the folder's path is given as
    // it is when the code page holds it, else in its short form.
    Outcome plugInPath(std::string& path) const;

    const std::wstring& path() const { return path_; }

    // The file's size on disk as it is now.
    uint64_t size() const;

    // Writes bytes through the run's own handle, after those it wrote before.
    Outcome write(const std::vector<uint8_t>& bytes);

    // Flushes the file to disk, checks it against `meant` through the run's
    // own handle, and renames it to finalPath; `done` then says what was put
    // in place. A file that is not what was meant fails as a write error and
    // is removed. Without `replace` anything already at finalPath (even what
    // another run put there meanwhile) makes this fail; so does a name on
    // disk other than finalPath's (the system kept less of it).
    Outcome putInPlace(const std::string& finalPath, bool replace, const MeantContent& meant,
                       CompleteFile& done);

    // Deletes the file now.
    void remove();

  private:
    Outcome checkNameTaken(const std::string& finalPath);
    Outcome checkOnDisk(const std::string& finalPath, const MeantContent& meant,
                        CompleteFile& done);

    std::wstring path_; // absolute, as the wide calls take it
    OwnedHandle reservation_;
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
