#include "session/pcm_pass.h"

#include "console/interrupt.h"
#include "platform/owned_handle.h"
#include "platform/windows_error.h"
#include "cd_audio.h"

#include <windows.h>

namespace {

constexpr size_t kSectorsPerRead = 64;

// One read's frames, or why there are none.
struct Block {
    std::vector<uint32_t> frames = std::vector<uint32_t>(kFramesPerSector * kSectorsPerRead);
    size_t got = 0;
    bool ok = true;
    std::string error;
};

// The track read (decoded, for a FLAC or WavPack image) and checksummed on a
// thread of its own, one block ahead of the block the sink has: a track's
// decoding and checksums run beside its encoding, so that a worker at the end
// of a rip, with processors free beside it, takes no longer for a compressed
// image than for a BINARY one.
class ReadAhead {
  public:
    ReadAhead(const std::vector<PcmSource>& sources, TrackChecksummer* checksummer)
        : reader_(sources), checksummer_(checksummer) {}
    ~ReadAhead() { stop(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    bool start(std::string& error) {
        free_.reset(CreateSemaphoreW(nullptr, 2, 3, nullptr));
        filled_.reset(CreateSemaphoreW(nullptr, 0, 2, nullptr));
        if (free_.valid() && filled_.valid())
            thread_.reset(CreateThread(nullptr, 0, readingThread, this, 0, nullptr));
        if (thread_.valid())
            return true;
        error = "the audio cannot be read: " + windowsErrorText(GetLastError());
        return false;
    }

    // The next block in order; the one given before goes back to the reader.
    const Block& next() {
        if (given_ != nullptr)
            ReleaseSemaphore(free_.get(), 1, nullptr);
        WaitForSingleObject(filled_.get(), INFINITE);
        given_ = &blocks_[nextGiven_];
        nextGiven_ ^= 1;
        return *given_;
    }

  private:
    static DWORD WINAPI readingThread(void* self) {
        static_cast<ReadAhead*>(self)->readAll();
        return 0;
    }

    void readAll() {
        for (size_t at = 0;; at ^= 1) {
            WaitForSingleObject(free_.get(), INFINITE);
            if (InterlockedCompareExchange(&stopping_, 0, 0) != 0)
                return;
            Block& block = blocks_[at];
            block.got = 0;
            block.ok =
                reader_.read(block.frames.data(), block.frames.size(), block.got, block.error);
            if (block.ok && checksummer_ != nullptr)
                checksummer_->add(reinterpret_cast<const uint8_t*>(block.frames.data()),
                                  block.got * kBytesPerFrame);
            ReleaseSemaphore(filled_.get(), 1, nullptr);
            if (!block.ok || block.got == 0)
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

bool passPcm(const std::vector<PcmSource>& sources, TrackChecksummer* checksummer,
             const PcmBlockSink& sink, ProgressBar& progress, uint64_t& framesDone,
             std::string& error) {
    ReadAhead reader(sources, checksummer);
    if (!reader.start(error))
        return false;
    for (;;) {
        const Block& block = reader.next();
        if (!block.ok) {
            error = block.error;
            return false;
        }
        const size_t got = block.got;
        if (got == 0)
            return true;
        if (interrupted()) {
            error = "interrupted";
            return false;
        }
        for (size_t offset = 0; offset < got; offset += kFramesPerSector) {
            const size_t count = got - offset < kFramesPerSector ? got - offset : kFramesPerSector;
            if (sink && !sink(block.frames.data() + offset, count, error))
                return false;
            framesDone += count;
        }
        progress.update(framesDone);
    }
}
