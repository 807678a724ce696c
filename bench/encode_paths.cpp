/*
 * Encodes PCM blocks by two routes, each call adding its own duration to the path's sum. The
 * plug-in route passes every block straight on, while the direct route gathers samples until a
 * library chunk is full, then encodes it and writes the result. Calls must run open, feed, finish:
 * open supplies the stream, buffers and file that the later calls use without checking. On the
 * direct route finish also encodes the remainder and flushes the encoder before closing.
 */
#include "encode_paths.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

// Adds the time of one call to a path's sum.
class CallTimer {
  public:
    explicit CallTimer(double& sum) : sum_(sum), start_(secondsNow()) {}
    // Runs on every return from the timed scope, so failed calls and their error printing count
    // too.
    ~CallTimer() { sum_ += secondsNow() - start_; }
    CallTimer(const CallTimer&) = delete;
    CallTimer& operator=(const CallTimer&) = delete;

  private:
    double& sum_;
    double start_;
};

} // namespace

bool PlugInPath::open(const std::string& outputPath) {
    TrackTagInfo tag{};
    tag.recordSize = kTrackTagInfoSize;
    std::strcpy(tag.title, "Encoder benchmark");
    CallTimer timer(seconds_);
    const int32_t result =
        plugIn_.initStream(outputPath.c_str(), 0, kBenchFormatIndex, settingsKey_, &tag, &stream_);
    if (result != 0)
        std::fprintf(stderr, "encode_bench: MVR_InitStream gave %d\n", result);
    return result == 0;
}

bool PlugInPath::feed(const uint32_t* frames, int32_t count) {
    CallTimer timer(seconds_);
    const int32_t result = plugIn_.writeBuffer(&stream_, count, frames);
    if (result != 0)
        std::fprintf(stderr, "encode_bench: MVR_WriteBuffer gave %d\n", result);
    return result == 0;
}

bool PlugInPath::finish() {
    CallTimer timer(seconds_);
    const int32_t result = plugIn_.closeStream(&stream_);
    if (result != 0)
        std::fprintf(stderr, "encode_bench: MVR_CloseStream gave %d\n", result);
    return result == 0;
}

StraightPath::~StraightPath() {
    // finish() clears both members, so this releases only what an abandoned run left open.
    if (stream_ != 0)
        encoder_.beCloseStream(stream_);
    if (file_ != nullptr)
        std::fclose(file_);
}

bool StraightPath::open(const std::string& outputPath) {
    EncoderConfig config{};
    config.configKind = kConfigKindMp3;
    config.sampleRate = kCdSampleRate;
    config.mode = kModeJointStereo;
    config.bitrate = 128;
    // Started after the config is filled in, so only the library set-up, buffer allocation and
    // file creation are timed.
    CallTimer timer(seconds_);
    uint32_t chunkSamples = 0, outputSize = 0;
    const int32_t result = encoder_.beInitStream(&config, &chunkSamples, &outputSize, &stream_);
    if (result != kEncoderOk) {
        std::fprintf(stderr, "encode_bench: beInitStream gave %d\n", result);
        // Keeps the destructor from closing a stream that never opened.
        stream_ = 0;
        return false;
    }
    chunk_.assign(chunkSamples, 0);
    output_.assign(outputSize, 0);
    held_ = 0;
    file_ = std::fopen(outputPath.c_str(), "w+b");
    if (file_ == nullptr)
        std::fprintf(stderr, "encode_bench: cannot create %s\n", outputPath.c_str());
    return file_ != nullptr;
}

bool StraightPath::write(uint32_t bytes) {
    // An encode call may yield no bytes yet; that counts as success.
    if (bytes == 0 || std::fwrite(output_.data(), 1, bytes, file_) == bytes)
        return true;
    std::fprintf(stderr, "encode_bench: write failed\n");
    return false;
}

bool StraightPath::encodeHeld() {
    uint32_t bytes = 0;
    const int32_t result =
        encoder_.beEncodeChunk(stream_, held_, chunk_.data(), output_.data(), &bytes);
    // Reset even when encoding failed, so the next samples start at the front of the chunk.
    held_ = 0;
    if (result != kEncoderOk) {
        std::fprintf(stderr, "encode_bench: beEncodeChunk gave %d\n", result);
        return false;
    }
    return write(bytes);
}

bool StraightPath::feed(const uint32_t* frames, int32_t count) {
    CallTimer timer(seconds_);
    const auto chunkSamples = static_cast<uint32_t>(chunk_.size());
    // A block may straddle chunks. With 2304-sample chunks and 588-frame blocks, the first block
    // leaves 1176 samples held; the second adds 564 frames, which fills and encodes the chunk,
    // then its last 24 frames leave 48 held.
    for (int32_t taken = 0; taken < count;) {
        // Frames are interleaved 16-bit pairs already: copy as many as fit.
        const auto run =
            std::min<uint32_t>(static_cast<uint32_t>(count - taken), (chunkSamples - held_) / 2);
        std::memcpy(&chunk_[held_], frames + taken, run * 4);
        held_ += 2 * run;
        taken += static_cast<int32_t>(run);
        if (held_ == chunkSamples && !encodeHeld())
            return false;
    }
    return true;
}

bool StraightPath::finish() {
    CallTimer timer(seconds_);
    // The remainder may be shorter than a chunk, or zero samples; its output is written before the
    // flush reuses the same buffer.
    bool ok = encodeHeld();
    uint32_t bytes = 0;
    const int32_t flushed = encoder_.beDeinitStream(stream_, output_.data(), &bytes);
    ok = ok && flushed == kEncoderOk && write(bytes);
    // The call stands before && ok so that the stream is closed even after an earlier failure;
    // fclose below follows the same order.
    ok = encoder_.beCloseStream(stream_) == kEncoderOk && ok;
    stream_ = 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok)
        std::fprintf(stderr, "encode_bench: finishing the straight stream failed\n");
    return ok;
}

double encodeAlone(EncodePath& path, const std::vector<uint32_t>& frames,
                   const std::string& outputPath) {
    if (!path.open(outputPath))
        return -1;
    for (size_t at = 0; at < frames.size(); at += kBenchBlockFrames) {
        const auto count =
            static_cast<int32_t>(std::min<size_t>(kBenchBlockFrames, frames.size() - at));
        if (!path.feed(&frames[at], count))
            return -1;
    }
    // The sum is never reset, so each measurement needs a fresh path.
    return path.finish() ? path.seconds() : -1;
}
