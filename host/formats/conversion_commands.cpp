/*
 * Builds command lines as text for messages; only the input path is quoted, the output name goes
 * in as given.
 */
#include "formats/conversion_commands.h"

std::string soxConversionCommand(const std::string& path, const std::string& output) {
    return "sox \"" + path + "\" -b 16 -c 2 -r 44100 -e signed-integer " + output;
}

std::string ffmpegConversionCommand(const std::string& path, const std::string& output) {
    return "ffmpeg -i \"" + path + "\" -sample_fmt s16 -ac 2 -ar 44100 " + output;
}
