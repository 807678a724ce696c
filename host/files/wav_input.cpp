#include "wav_input.h"

#include "file_io.h"

#include <vector>

namespace {
// Enough for the chunks before the audio data of any ordinary WAV file.
constexpr size_t kWavHeadBytes = 1 << 20;
} // namespace

Outcome openWavInput(const std::string& path, WavInput& input) {
    input = WavInput{};
    WavInfo& info = input.info;
    std::vector<uint8_t> head;
    uint64_t fileSize = 0;
    std::string error;
    if (!readFileHead(path, kWavHeadBytes, head, fileSize, error))
        return Outcome::failure(error);
    Outcome parsed = parseWav(head.data(), head.size(), fileSize, info);
    if (!parsed.ok)
        return Outcome::failure(path + " cannot be read as a WAV file: " + parsed.error);
    if (info.trailerOffset != 0) {
        // What follows a data chunk that declares less than the file holds
        // lies beyond the head: a chunk header there, or undeclared audio.
        std::vector<uint8_t> trailer;
        if (!readFileAt(path, info.trailerOffset, 8, trailer, error))
            return Outcome::failure(error);
        checkWavTrailer(trailer.data(), trailer.size(), fileSize, info, parsed);
    }
    if (!info.isCdAudio())
        return Outcome::failure(
            path + " is " + info.describe() +
            "; Vantrel takes 16-bit stereo PCM at 44100 Hz. Convert it first, for example "
            "with sox: sox \"" +
            path + "\" -b 16 -c 2 -r 44100 -e signed-integer converted.wav");
    Outcome opened = Outcome::success();
    if (!parsed.warnings.empty())
        opened.warnings.push_back(path + ": " + parsed.warningText());
    input.source = PcmSource{path, info.dataOffset, 0, info.dataBytes / 4, false};
    return opened;
}
