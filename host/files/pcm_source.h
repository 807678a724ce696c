// Reads 16-bit stereo sample frames from the runs of audio that make up one
// output file (a WAV file's data, or a track's pieces of a CD image).
#pragma once

#include "platform/owned_handle.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct PcmSource {
    std::string path;
    uint64_t dataOffset = 0; // byte offset of frame 0 in the file
    uint64_t firstFrame = 0;
    uint64_t frameCount = 0;
    bool bigEndian = false; // a MOTOROLA image: each sample's bytes swapped
};

uint64_t totalFrames(const std::vector<PcmSource>& sources);

class PcmReader {
  public:
    explicit PcmReader(std::vector<PcmSource> sources);

    // Up to `capacity` frames into `frames`; 0 at the end. False on a read
    // error or a file shorter than expected, with `error` saying which.
    bool read(uint32_t* frames, size_t capacity, size_t& got, std::string& error);

  private:
    bool openCurrent(std::string& error);
    void closeCurrent();

    std::vector<PcmSource> sources_;
    size_t current_ = 0;
    uint64_t doneInCurrent_ = 0;
    OwnedHandle file_;
};
