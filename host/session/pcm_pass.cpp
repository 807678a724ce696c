#include "session/pcm_pass.h"

#include "console/interrupt.h"
#include "cd_audio.h"

namespace {

constexpr size_t kSectorsPerRead = 64;

} // namespace

bool passPcm(const std::vector<PcmSource>& sources, TrackChecksummer* checksummer,
             const PcmBlockSink& sink, ProgressBar& progress, uint64_t& framesDone,
             std::string& error) {
    PcmReader reader(sources);
    std::vector<uint32_t> frames(kFramesPerSector * kSectorsPerRead);
    for (;;) {
        size_t got = 0;
        if (!reader.read(frames.data(), frames.size(), got, error))
            return false;
        if (got == 0)
            return true;
        if (interrupted()) {
            error = "interrupted";
            return false;
        }
        if (checksummer != nullptr)
            checksummer->add(reinterpret_cast<const uint8_t*>(frames.data()), got * kBytesPerFrame);
        for (size_t offset = 0; offset < got; offset += kFramesPerSector) {
            const size_t count = got - offset < kFramesPerSector ? got - offset : kFramesPerSector;
            if (sink && !sink(frames.data() + offset, count, error))
                return false;
            framesDone += count;
        }
        progress.update(framesDone);
    }
}
