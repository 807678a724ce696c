// A WAV file opened as input for the plug-in: its header read and checked to
// be 16-bit stereo PCM at 44100 Hz, with a message that says what the file is
// and how to convert it when it is not.
#pragma once

#include "pcm_reader.h"
#include "wav_reader.h"

#include <string>

// Reads the header of `path`. False with `error` set when the file cannot be
// used; `warning` is set for a file that can be used only in part.
bool openWavInput(const std::string& path, WavInfo& info, PcmSource& source, std::string& error,
                  std::string& warning);
