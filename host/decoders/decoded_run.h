// A run of sample frames decoded from a compressed image (a track of a FLAC
// or WavPack file, or the whole file), read as PcmReader reads a WAV file's:
// what both decoders share. The decoder opens the file and reaches the
// run's first frame, then gives frames from there on; this class counts them
// against the run, holds the last ones back until the checks at the run's
// end have passed (the file's MD5 signature, for a whole file), and words
// every failure with the file and the place, so that no damaged audio is
// ever passed on as good.
#pragma once

#include "core/outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>

class DecodedRun {
  public:
    // frameCount frames from firstFrame on; the file is opened at the first read.
    DecodedRun(std::string path, uint64_t firstFrame, uint64_t frameCount);
    virtual ~DecodedRun();
    DecodedRun(const DecodedRun&) = delete;
    DecodedRun& operator=(const DecodedRun&) = delete;

    // Up to `capacity` frames (left sample in the low 16 bits) into `frames`;
    // 0 at the end of the run. Fails, saying what and where, when the audio
    // cannot be given as it was encoded (and every read after that).
    Outcome read(uint32_t* frames, size_t capacity, size_t& got);

    // Whether the MD5 signature was checked (the whole file, to its end).
    bool signatureChecked() const { return signatureChecked_; }

    // The decoders' words for what they find: "the file ends there, before
    // the N frames it says it holds (it is cut short)"; a signature that
    // does not match.
    static std::string endedEarly(uint64_t fileFrames);
    static const char* signatureMismatch();

  protected:
    // Opens the file, checks the run lies in it and reaches its first frame.
    virtual bool start() = 0;
    // 1 to `wanted` frames from position() on, or a failure.
    virtual bool decode(uint32_t* frames, size_t wanted, size_t& got) = 0;
    // After the run's last frame: the checks at its end.
    virtual bool finish(bool& signatureChecked) = 0;

    const std::string& path() const { return path_; }
    uint64_t firstFrame() const { return firstFrame_; }
    uint64_t endFrame() const { return endFrame_; }
    uint64_t position() const { return position_; }
    bool wholeFile(uint64_t fileFrames) const {
        return firstFrame_ == 0 && endFrame_ == fileFrames;
    }

    // "PATH cannot be decoded at sample N (m:ss.cc): what"; false.
    bool fail(const std::string& what, uint64_t frame);
    // An error that names the file itself; false.
    bool failWith(std::string error);
    // False, saying so, when the run ends past the frames the file holds.
    bool fitsIn(uint64_t fileFrames);

  private:
    // read(), false once error_ says why.
    bool readOn(uint32_t* frames, size_t capacity, size_t& got);

    std::string path_;
    uint64_t firstFrame_;
    uint64_t endFrame_;
    uint64_t position_;
    bool started_ = false;
    bool finished_ = false;
    bool signatureChecked_ = false;
    std::string error_;
};
