// Sample frames of a FLAC file decoded by libFLAC (decoded_run.h): the
// reader seeks to the run's first frame (by the file's seek table, or
// libFLAC's own search where it has none), so a track in the middle of an
// image costs no decoding of what lies before it. libFLAC checks every
// frame's CRC as it decodes; for a whole file, decoded in one go, it checks
// the stream's MD5 signature too. A damaged frame, a lost sync, a file that
// ends early or a signature that does not match fails the run. Reads 16-bit
// stereo at 44100 Hz only: the opener (image_input.h) refuses other formats
// with what they are.
#pragma once

#include "decoders/decoded_run.h"

#include <memory>

class FlacPcmReader : public DecodedRun {
  public:
    FlacPcmReader(std::string path, uint64_t firstFrame, uint64_t frameCount);
    ~FlacPcmReader() override;

    struct Decoder; // libFLAC's state and the frames it gave, kept out of this header

  private:
    bool start() override;
    bool decode(uint32_t* frames, size_t wanted, size_t& got) override;
    bool finish(bool& signatureChecked) override;
    bool decodeMore();

    std::unique_ptr<Decoder> decoder_;
};
