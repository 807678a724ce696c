// A WAV file opened as input for the plug-in: its header read and checked to
// be 16-bit stereo PCM at 44100 Hz, with a message that says what the file is
// and how to convert it when it is not.
#pragma once

#include "files/pcm_source.h"
#include "core/outcome.h"
#include "formats/wav_header.h"

#include <string>

struct WavInput {
    WavInfo info;
    PcmSource source; // its audio data
};

// Reads the header of `path`. Fails when the file cannot be used; warns,
// naming the file, when it can be used only in part.
Outcome openWavInput(const std::string& path, WavInput& input);
