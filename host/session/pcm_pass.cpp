#include "session/pcm_pass.h"

#include "console/interrupt.h"
#include "platform/owned_handle.h"
#include "platform/windows_error.h"
#include "cd_audio.h"

#include <windows.h>

namespace {

// A block read at once, and how often the pass looks for an interruption.
// Large, as each hand-over between the threads costs two calls into Wine's
// server on either side.
constexpr size_t kSectorsPerBlock = 512; // 1.2 MB
constexpr size_t kSectorsPerCheck = 64;

// One read's frames, or why there are none.
struct Block {
    std::vector<uint32_t> frames = std::vector<uint32_t>(kFramesPerSector * kSectorsPerBlock);
    size_t got = 0;
    Outcome read = Outcome::success();
};

// The track read (decoded, for a FLAC or WavPack image) and checksummed, a
// block at a time. With a sink to feed, that runs on a thread of its own, one
// block ahead of the block the sink has: a track's decoding and checksums run
// beside its encoding, so that a worker at the end of a rip, with processors
// free beside it, takes no longer for a compressed image than for a BINARY
// one. Without one, there is nothing to run beside, and the calling thread
// reads.
class BlockReader {
  public:
    BlockReader(const std::vector<PcmSource>& sources, TrackChecksummer* checksummer)
        : reader_(sources), checksummer_(checksummer) {}
    ~BlockReader() { stop(); }
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    Outcome readAhead() {
        free_.reset(CreateSemaphoreW(nullptr, 2, 3, nullptr));
        filled_.reset(CreateSemaphoreW(nullptr, 0, 2, nullptr));
        if (free_.valid() && filled_.valid())
            thread_.reset(CreateThread(nullptr, 0, readingThread, this, 0, nullptr));
        if (thread_.valid())
            return Outcome::success();
        return Outcome::failure("the audio cannot be read: " + windowsErrorText(GetLastError()));
    }

    // The next block in order; the one given before goes back to the reader.
    const Block& next() {
        if (!thread_.valid()) {
            fill(blocks_[0]);
            return blocks_[0];
        }
        if (given_ != nullptr)
            ReleaseSemaphore(free_.get(), 1, nullptr);
        WaitForSingleObject(filled_.get(), INFINITE);
        given_ = &blocks_[nextGiven_];
        nextGiven_ ^= 1;
        return *given_;
    }

  private:
    void fill(Block& block) {
        block.got = 0;
        block.read = reader_.read(block.frames.data(), block.frames.size(), block.got);
        if (block.read.ok && checksummer_ != nullptr)
            checksummer_->add(reinterpret_cast<const uint8_t*>(block.frames.data()),
                              block.got * kBytesPerFrame);
    }

    static DWORD WINAPI readingThread(void* self) {
        static_cast<BlockReader*>(self)->readAll();
        return 0;
    }

    void readAll() {
        for (size_t at = 0;; at ^= 1) {
            WaitForSingleObject(free_.get(), INFINITE);
            if (InterlockedCompareExchange(&stopping_, 0, 0) != 0)
                return;
            Block& block = blocks_[at];
            fill(block);
            ReleaseSemaphore(filled_.get(), 1, nullptr);
            if (!block.read.ok || block.got == 0)
                return;
        }
    }

    // Ends the reading thread, at the end or wherever the pass stopped.
    void stop() {
        if (!thread_.valid())
            return;
        InterlockedExchange(&stopping_, 1);
        ReleaseSemaphore(free_.get(), 1, nullptr);
        WaitForSingleObject(thread_.get(), INFINITE);
    }

    PcmReader reader_;
    TrackChecksummer* checksummer_;
    Block blocks_[2];
    OwnedHandle free_, filled_; // blocks the reader may fill, blocks filled
    OwnedHandle thread_;
    volatile LONG stopping_ = 0;
    const Block* given_ = nullptr;
    size_t nextGiven_ = 0;
};

} // namespace

Outcome passPcm(const std::vector<PcmSource>& sources, TrackChecksummer* checksummer,
                const PcmBlockSink& sink, ProgressBar& progress, uint64_t& framesDone) {
    BlockReader reader(sources, checksummer);
    if (sink) {
        const Outcome reading = reader.readAhead();
        if (!reading.ok)
            return reading;
    }
    for (;;) {
        const Block& block = reader.next();
        if (!block.read.ok)
            return block.read;
        if (block.got == 0)
            return Outcome::success();
        for (size_t offset = 0; offset < block.got; offset += kFramesPerSector) {
            if (offset % (kSectorsPerCheck * kFramesPerSector) == 0 && interrupted())
                return Outcome::failure("interrupted");
            const size_t left = block.got - offset;
            const size_t count = left < kFramesPerSector ? left : kFramesPerSector;
            if (sink) {
                const Outcome taken = sink(block.frames.data() + offset, count);
                if (!taken.ok)
                    return taken;
            }
            framesDone += count;
            progress.update(framesDone);
        }
    }
}
