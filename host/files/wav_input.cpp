/*
 * Reads the first part of a WAV file, parses its header, and either refuses the file with a
 * message that offers a sox command or records where its audio lies. A fault in the frame layout
 * refuses the file, while a fault in the byte rate only adds a warning. The samples themselves are
 * not read here.
 */
#include "files/wav_input.h"

#include "formats/conversion_commands.h"
#include "platform/file_io.h"
#include "cd_audio.h"

#include <vector>

namespace {

// Enough for the chunks before the audio data of any ordinary WAV file.
constexpr size_t kWavHeadBytes = 1 << 20;

std::string soxCommand(const std::string& path) {
    return soxConversionCommand(path, "converted.wav");
}

} // namespace

Outcome openWavInput(const std::string& path, WavInput& input) {
    // Clears what an earlier call left, so that a failure leaves no old source behind.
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
        // Eight bytes are a whole RIFF chunk header: four of name, four of length.
        if (!readFileAt(path, info.trailerOffset, 8, trailer, error))
            return Outcome::failure(error);
        checkWavTrailer(trailer.data(), trailer.size(), fileSize, info, parsed);
    }
    // Asked before the format check, so that a header at odds with itself gets its own explanation
    // instead of the plain format message.
    const std::string frameFault = info.frameFault();
    if (!frameFault.empty())
        return Outcome::failure(path + " cannot be used: " + frameFault +
                                ". If its samples are as it says, sox writes them again, as "
                                "16-bit stereo PCM at 44100 Hz under a header that agrees: " +
                                soxCommand(path));
    if (!info.isCdAudio())
        return Outcome::failure(path + " is " + info.describe() +
                                "; Vantrel takes 16-bit stereo PCM at 44100 Hz. Convert it first, "
                                "for example with sox: " +
                                soxCommand(path));
    const std::string rateFault = info.rateFault();
    if (!rateFault.empty())
        parsed.warnings.push_back(rateFault + " (its rate, " + std::to_string(info.sampleRate) +
                                  " Hz, is taken)");
    Outcome opened = Outcome::success();
    if (!parsed.warnings.empty())
        opened.warnings.push_back(path + ": " + parsed.warningText());
    input.source = PcmSource{};
    input.source.path = path;
    input.source.dataOffset = info.dataOffset;
    // The division rounds down, so bytes of an unfinished last frame are not counted.
    input.source.frameCount = info.dataBytes / kBytesPerFrame;
    return opened;
}
