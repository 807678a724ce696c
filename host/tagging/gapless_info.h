// The Info frame put before the plug-in's frames, so that a decoder that
// honours it (mpg123, ffmpeg, the players on phones) gives back exactly the
// track's samples: LAME's encoder delay at the start and the padding at the
// end are dropped.
#pragma once

#include "files/temporary_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The Info frame for the plug-in's finished file in `temporary`, whose
// track held `trackSamples` samples per channel, made by the LAME that
// `encoder` names (lameEncoderTag); empty when its frames do
// not hold the track as LAME lays it out. Nothing when the file is not MPEG
// frames (one at least) and an ID3v1 tag alone: another encoder library's output, which
// the host leaves as it is, or bytes lost on the way to the disk, which the
// check before the rename then names.
std::optional<std::vector<uint8_t>>
gaplessInfoFrame(const TemporaryFile& temporary, uint64_t trackSamples, const std::string& encoder);
