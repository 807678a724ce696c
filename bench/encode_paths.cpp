#include "encode_paths.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool writeAll(FILE* file, const uint8_t* bytes, uint32_t count) {
    return count == 0 || std::fwrite(bytes, 1, count, file) == count;
}

} // namespace

double secondsNow() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double encodeThroughPlugIn(const PlugInExports& plugIn, HKEY settingsKey,
                           const std::vector<uint32_t>& frames, const std::string& outputPath) {
    TrackTagInfo tag{};
    tag.recordSize = kTrackTagInfoSize;
    std::strcpy(tag.title, "Encoder benchmark");

    const double start = secondsNow();
    StreamHandle stream = nullptr;
    int32_t result =
        plugIn.initStream(outputPath.c_str(), 0, kBenchFormatIndex, settingsKey, &tag, &stream);
    if (result != 0) {
        std::fprintf(stderr, "encode_bench: MVR_InitStream gave %d\n", result);
        return -1;
    }
    for (size_t at = 0; at < frames.size() && result == 0; at += kBenchBlockFrames) {
        const auto count =
            static_cast<int32_t>(std::min<size_t>(kBenchBlockFrames, frames.size() - at));
        result = plugIn.writeBuffer(&stream, count, &frames[at]);
    }
    const int32_t closed = plugIn.closeStream(&stream);
    const double seconds = secondsNow() - start;
    if (result != 0 || closed != 0) {
        std::fprintf(stderr, "encode_bench: MVR_WriteBuffer gave %d, MVR_CloseStream %d\n", result,
                     closed);
        return -1;
    }
    return seconds;
}

double encodeStraight(const EncoderEntryPoints& encoder, const std::vector<uint32_t>& frames,
                      const std::string& outputPath) {
    EncoderConfig config{};
    config.configKind = kConfigKindMp3;
    config.sampleRate = 44100;
    config.mode = kModeJointStereo;
    config.bitrate = 128;

    const double start = secondsNow();
    uint32_t chunkSamples = 0, outputSize = 0;
    EncoderStreamHandle stream = 0;
    int32_t result = encoder.initStream(&config, &chunkSamples, &outputSize, &stream);
    if (result != kEncoderOk) {
        std::fprintf(stderr, "encode_bench: beInitStream gave %d\n", result);
        return -1;
    }
    std::vector<int16_t> chunk(chunkSamples);
    std::vector<uint8_t> output(outputSize);
    File file(std::fopen(outputPath.c_str(), "w+b"));
    bool written = file != nullptr;
    uint32_t held = 0, bytes = 0;

    for (size_t at = 0; at < frames.size() && result == kEncoderOk; at += kBenchBlockFrames) {
        const size_t blockEnd = std::min<size_t>(at + kBenchBlockFrames, frames.size());
        for (size_t frame = at; frame < blockEnd && result == kEncoderOk;) {
            // Frames are interleaved 16-bit pairs already: copy as many as fit.
            const size_t take = std::min<size_t>(blockEnd - frame, (chunkSamples - held) / 2);
            std::memcpy(&chunk[held], &frames[frame], take * 4);
            held += static_cast<uint32_t>(take * 2);
            frame += take;
            if (held == chunkSamples) {
                result = encoder.encodeChunk(stream, held, chunk.data(), output.data(), &bytes);
                written = written && writeAll(file.get(), output.data(), bytes);
                held = 0;
            }
        }
    }
    if (result == kEncoderOk) {
        result = encoder.encodeChunk(stream, held, chunk.data(), output.data(), &bytes);
        written = written && writeAll(file.get(), output.data(), bytes);
    }
    if (result == kEncoderOk) {
        result = encoder.deinitStream(stream, output.data(), &bytes);
        written = written && writeAll(file.get(), output.data(), bytes);
    }
    const int32_t closed = encoder.closeStream(stream);
    file.reset();
    const double seconds = secondsNow() - start;
    if (result != kEncoderOk || closed != kEncoderOk || !written) {
        std::fprintf(stderr, "encode_bench: straight encoding failed (%d, %d, %s)\n", result,
                     closed, written ? "written" : "not written");
        return -1;
    }
    return seconds;
}
