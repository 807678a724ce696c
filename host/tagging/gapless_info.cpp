/*
 * Scans the finished MP3 file once, feeds its frames in order to an InfoFrameBuilder, and asks the
 * builder for the Info frame only when the scan is over. The scan's own reads and the copying of
 * whole frames go through one TemporaryReader, so they share its window.
 */
#include "tagging/gapless_info.h"

#include "formats/mp3_frames.h"
#include "formats/mp3_info_frame.h"

#include <algorithm>

namespace {

// The samples LAME puts before the audio at every rate it writes MPEG-1
// with (the decoder adds its own 529 to these).
constexpr uint32_t kLameEncoderDelay = 576;

// Reads the temporary a window at a time: its frames are visited in order.
class TemporaryReader {
  public:
    explicit TemporaryReader(const TemporaryFile& file) : file_(file) {}

    // The window holds the file's bytes from start_ on. A request outside it loads a new window at
    // offset: 1 MiB, or count if that is larger, cut at the end of the file. With 500,000 bytes
    // left, a request for 4 loads those 500,000.
    bool read(uint64_t offset, uint8_t* bytes, size_t count) {
        if (offset < start_ || offset + count > start_ + window_.size()) {
            const uint64_t size = file_.size();
            // Testing offset first keeps size - offset from wrapping below zero, here and in the
            // window's size.
            if (offset > size || count > size - offset)
                return false;
            window_.resize(static_cast<size_t>(
                std::min<uint64_t>(std::max<size_t>(count, kWindowBytes), size - offset)));
            start_ = offset;
            if (!file_.readAt(offset, window_.data(), window_.size())) {
                // Emptied, so that a later read loads again instead of copying bytes the failed
                // read left behind.
                window_.clear();
                return false;
            }
        }
        std::copy_n(window_.begin() + static_cast<ptrdiff_t>(offset - start_), count, bytes);
        return true;
    }

  private:
    static constexpr size_t kWindowBytes = 1 << 20;
    const TemporaryFile& file_;
    std::vector<uint8_t> window_;
    uint64_t start_ = 0;
};

} // namespace

std::optional<std::vector<uint8_t>> gaplessInfoFrame(const TemporaryFile& temporary,
                                                     uint64_t trackSamples,
                                                     const std::string& encoder) {
    TemporaryReader reader(temporary);
    InfoFrameBuilder builder;
    std::vector<uint8_t> frame;
    bool readable = true;
    const Mp3Scan scan = scanMp3File(
        temporary.size(),
        [&reader](uint64_t offset, uint8_t* bytes, size_t count) {
            return reader.read(offset, bytes, count);
        },
        [&](const Mp3FrameHeader& header, uint64_t offset) {
            frame.resize(header.frameBytes);
            // Once false, readable stays false: later frames are not added, and the incomplete
            // builder is never asked for a frame.
            readable = readable && reader.read(offset, frame.data(), frame.size());
            if (readable)
                builder.addFrame(frame.data(), frame.size());
        });
    if (!scan.problem.empty() || scan.frameCount == 0 || !readable)
        return std::nullopt;
    return builder.frame(kLameEncoderDelay, trackSamples, encoder);
}
