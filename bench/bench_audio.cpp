/*
 * Moves audio between packed 32-bit frames and WAV files by copying raw bytes both ways, so no
 * sample is converted.
 */
#include "bench_audio.h"

#include "cd_audio.h"

#include "support/scratch_folder.h"
#include "support/test_signals.h"
#include "support/wav_builder.h"
#include "formats/wav_header.h"

#include <cstdio>
#include <cstring>

std::vector<uint32_t> synthesiseBenchAudio(double minutes) {
    // The cast drops any fraction of a frame: 0.5 minutes gives 1323000 frames.
    return musicLikeFrames(static_cast<size_t>(minutes * 60.0 * kCdSampleRate));
}

bool writeWavFile(const std::string& path, const std::vector<uint32_t>& frames) {
    const std::vector<uint8_t> header =
        cdWavHeader(static_cast<uint32_t>(frames.size() * kBytesPerFrame));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // Frames are little-endian L/R pairs in memory: the WAV data as it stands.
    bool written = std::fwrite(header.data(), header.size(), 1, file) == 1 &&
                   std::fwrite(frames.data(), kBytesPerFrame, frames.size(), file) == frames.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered data may fail only here.
    written = std::fclose(file) == 0 && written;
    return written;
}

std::vector<uint32_t> readWavFile(const std::string& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    WavInfo info;
    if (!parseWav(bytes.data(), bytes.size(), info).ok || !info.isCdAudio())
        return {};
    // The division keeps whole frames: 10 data bytes would give 2 frames, the last 2 bytes left
    // out.
    std::vector<uint32_t> frames(info.dataBytes / kBytesPerFrame);
    std::memcpy(frames.data(), bytes.data() + info.dataOffset, frames.size() * kBytesPerFrame);
    return frames;
}
