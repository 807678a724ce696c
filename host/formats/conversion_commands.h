// The commands a refusal offers for turning audio of another shape into what
// the plug-in takes (16-bit stereo PCM at 44100 Hz), with the input's path
// quoted and the output named `output` in the current folder.
#pragma once

#include <string>

// sox reads samples by their bits and channels, whatever a WAV header's frame
// size or bytes per second say, and writes a header that agrees with them.
// It reads FLAC too.
std::string soxConversionCommand(const std::string& path, const std::string& output);
// For what sox does not read (WavPack).
std::string ffmpegConversionCommand(const std::string& path, const std::string& output);
