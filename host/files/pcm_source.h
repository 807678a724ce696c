// Reads 16-bit stereo sample frames from the runs of audio that make up one
// output file (a WAV file's data, or a track's pieces of a CD image): read
// as they lie in the file, or decoded from a FLAC or WavPack image.
#pragma once

#include "core/outcome.h"
#include "decoders/decoded_run.h"
#include "files/file_identity.h"
#include "formats/image_format.h"
#include "platform/owned_handle.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PcmSource {
    std::string path;
    uint64_t dataOffset = 0; // byte offset of frame 0 in the file
    uint64_t firstFrame = 0;
    uint64_t frameCount = 0;
    bool bigEndian = false; // a MOTOROLA image: each sample's bytes swapped
    // A compressed image: decoded, frame 0 its first (dataOffset counts
    // bytes of decoded audio, 4 a frame).
    ImageFormat image = ImageFormat::None;
    // A rip's file as its fingerprint holds it: read only while it is still
    // so, and checked again once its run is read (no check when unstamped).
    bool stamped = false;
    FileStamp stamp;
};

uint64_t totalFrames(const std::vector<PcmSource>& sources);

class PcmReader {
  public:
    explicit PcmReader(std::vector<PcmSource> sources);
    ~PcmReader();

    // Up to `capacity` frames into `frames`; 0 at the end. Fails on a read
    // error or a file shorter than expected, or a stamped file that is not
    // as stamped when its run starts or ends, saying which.
    Outcome read(uint32_t* frames, size_t capacity, size_t& got);

  private:
    Outcome openCurrent();
    Outcome checkStamp(const char* when) const;
    void closeCurrent();
    Outcome readDecoded(uint32_t* frames, size_t wanted, size_t& got);

    std::vector<PcmSource> sources_;
    size_t current_ = 0;
    uint64_t doneInCurrent_ = 0;
    OwnedHandle file_;
    std::unique_ptr<DecodedRun> decoded_; // for a compressed image, in place of file_
};
