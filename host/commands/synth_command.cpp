// vantrel-host synth OUT.wav [--seconds N] [--overwrite]: a short stereo test piece, a
// different tone in each channel (440 Hz left, 660 Hz right), as 16-bit PCM
// at 44100 Hz. Makes the README's demo independent of any downloaded sample.
#include "commands/commands.h"

#include "commands/command_line.h"
#include "console/console_messages.h"
#include "files/output_name.h"
#include "files/whole_file_output.h"
#include "cd_audio.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLeftHz = 440.0;
constexpr double kRightHz = 660.0;
// Half of full scale, so that every rounded sample fits in an int16_t.
constexpr double kAmplitude = 0.5 * 32767;
constexpr double kFadeSeconds = 0.05; // no click at either end

// Lowest byte first, as WAV wants it: 44100 in 4 bytes is 44 AC 00 00 in hex. More than 4 bytes
// would shift past the value's width.
void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> synthesise(uint32_t frames) {
    std::vector<uint8_t> wav;
    const uint32_t dataBytes = frames * kBytesPerFrame;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The size of all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data chunk's header, then the samples.
    putLe(wav, 36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(wav, 16, 4);
    putLe(wav, 1, 2); // PCM
    putLe(wav, kCdChannels, 2);
    putLe(wav, kCdSampleRate, 4);
    putLe(wav, kCdSampleRate * kBytesPerFrame, 4); // bytes per second
    putLe(wav, kBytesPerFrame, 2);                 // block align
    putLe(wav, kBytesPerSample * 8, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    putLe(wav, dataBytes, 4);
    const double fadeFrames = kFadeSeconds * kCdSampleRate;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = i / static_cast<double>(kCdSampleRate);
        // The distance in frames to the nearer end, so one ramp serves for both fades. They last
        // 2205 frames each, and the first and last frames are silent. A piece under 0.1 s never
        // reaches full gain.
        const double edge = std::fmin(i, frames - 1 - i);
        const double gain = edge < fadeFrames ? edge / fadeFrames : 1.0;
        const auto left =
            static_cast<int16_t>(std::lround(kAmplitude * gain * std::sin(2 * kPi * kLeftHz * t)));
        const auto right =
            static_cast<int16_t>(std::lround(kAmplitude * gain * std::sin(2 * kPi * kRightHz * t)));
        putLe(wav, static_cast<uint16_t>(left), 2);
        putLe(wav, static_cast<uint16_t>(right), 2);
    }
    return wav;
}

} // namespace

int runSynthCommand(const Args& args) {
    ParsedArgs parsed;
    const Outcome parsedLine = parseArgs(args, {"--seconds"}, {kOverwriteFlag}, parsed);
    if (!parsedLine.ok)
        return exitAfter(parsedLine.within("synth: "));
    if (parsed.positional.size() != 1)
        return usageError("synth takes one output WAV file");
    double seconds = 5;
    // Text left over, as in "5s", is refused through end. An empty value parses as 0 and fails the
    // range, and the negated form of the test refuses NaN as well.
    if (const std::string* text = parsed.value("--seconds")) {
        char* end = nullptr;
        seconds = std::strtod(text->c_str(), &end);
        if (*end != '\0' || !(seconds > 0 && seconds <= 600))
            return usageError("synth: --seconds takes a length from 0 to 600, not '" + *text + "'");
    }
    const std::string& path = parsed.positional[0];
    // Checked before the synthesis, so that an unusable path is refused without building the piece
    // in memory.
    const Outcome output = checkOutputPath(path);
    if (!output.ok)
        return refusal("synth: " + output.error);
    const bool overwrite = parsed.flags.count(kOverwriteFlag) != 0;
    // The fraction of a frame is dropped. The limit of 600 s keeps the data near 106 million
    // bytes, well inside the header's 32-bit sizes.
    const std::vector<uint8_t> wav = synthesise(static_cast<uint32_t>(seconds * kCdSampleRate));
    const Outcome written = writeWholeFile(path, wav, overwrite);
    if (!written.ok) {
        printError(path + " was not written: " + written.error);
        return kExitFailed;
    }
    printOut("%s: %.2f s of 16-bit stereo at 44100 Hz, %.0f Hz left, %.0f Hz right\n", path.c_str(),
             seconds, kLeftHz, kRightHz);
    return kExitOk;
}
