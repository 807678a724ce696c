// Sample frames of a WavPack file decoded by libwavpack (decoded_run.h):
// the reader seeks to the run's first frame, so a track in the middle of an
// image costs no decoding of what lies before it. A hybrid file is lossless
// only with its correction file: the one of the same name with .wvc, used
// when it sits beside. libwavpack checks each block as it decodes; for a
// whole file that keeps an MD5 signature of its audio, that is checked too.
// A damaged block, a file that ends early or a signature that does not match
// fails the run. Reads lossless 16-bit stereo at 44100 Hz only: the opener
// (image_input.h) refuses other formats.
#pragma once

#include "decoders/decoded_run.h"
#include "decoders/wavpack_file.h"

#include <memory>
#include <string>

class WavPackPcmReader : public DecodedRun {
  public:
    WavPackPcmReader(std::string path, uint64_t firstFrame, uint64_t frameCount);
    ~WavPackPcmReader() override;

    struct Decoder; // libwavpack's state, kept out of this header

  private:
    bool start() override;
    bool decode(uint32_t* frames, size_t wanted, size_t& got) override;
    bool finish(bool& signatureChecked) override;

    std::unique_ptr<Decoder> decoder_;
};
