/*
 * Streams a list of runs as one sequence of frames. read() moves `current_` and `doneInCurrent_`
 * through the list, opens a run's file only when its first frames are wanted and drops it before
 * going on, so at most one run is open. A plain file is read through `file_`, a compressed one
 * through `decoded_`, and whichever is set decides the path. A run ends when `doneInCurrent_`
 * reaches its frameCount, whatever more the file holds.
 */
#include "files/pcm_source.h"

#include "decoders/flac_pcm_reader.h"
#include "decoders/wavpack_pcm_reader.h"
#include "platform/system_path.h"
#include "platform/windows_error.h"
#include "cd_audio.h"

uint64_t totalFrames(const std::vector<PcmSource>& sources) {
    uint64_t frames = 0;
    for (const PcmSource& source : sources)
        frames += source.frameCount;
    return frames;
}

PcmReader::PcmReader(std::vector<PcmSource> sources) : sources_(std::move(sources)) {}

PcmReader::~PcmReader() = default;

void PcmReader::closeCurrent() {
    file_.reset();
    decoded_.reset();
}

// Share modes keep other Windows programs from writing a file while it is
// read here, not a Linux program (cp over it) under Wine, nor a program
// that had it open before: its size and last write tell such a rewrite.
Outcome PcmReader::checkStamp(const char* when) const {
    const PcmSource& source = sources_[current_];
    FileIdentity identity;
    FileStamp now;
    // An unstamped source passes without a look at the file. A stamped one that can no longer be
    // opened counts as changed. The identity is filled in but not compared.
    if (!source.stamped || (identifyFile(source.path, identity, now) && now == source.stamp))
        return Outcome::success();
    return Outcome::failure(source.path + " changed " + when +
                            " (its size or last write is not what the rip began with): rip again "
                            "for the file as it is now");
}

Outcome PcmReader::openCurrent() {
    const Outcome unchanged = checkStamp("after this rip began");
    if (!unchanged.ok)
        return unchanged;
    const PcmSource& source = sources_[current_];
    // Decoders count in frames, so the byte offset is converted: with 4 bytes a frame, dataOffset
    // 400 and firstFrame 10 give frame 110. The plain path below seeks to byte 440 for the same
    // values.
    const uint64_t first = source.dataOffset / kBytesPerFrame + source.firstFrame;
    switch (source.image) {
    case ImageFormat::Flac:
        decoded_ = std::make_unique<FlacPcmReader>(source.path, first, source.frameCount);
        return Outcome::success();
    case ImageFormat::WavPack:
        decoded_ = std::make_unique<WavPackPcmReader>(source.path, first, source.frameCount);
        return Outcome::success();
    case ImageFormat::None:
        break;
    }
    const HANDLE file = CreateFileW(systemPath(source.path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Outcome::failure("cannot open " + source.path + ": " +
                                windowsErrorText(GetLastError()));
    file_.reset(file);
    LARGE_INTEGER position;
    position.QuadPart =
        static_cast<LONGLONG>(source.dataOffset + source.firstFrame * kBytesPerFrame);
    if (!SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN))
        return Outcome::failure("cannot seek in " + source.path + ": " +
                                windowsErrorText(GetLastError()));
    return Outcome::success();
}

Outcome PcmReader::read(uint32_t* frames, size_t capacity, size_t& got) {
    got = 0;
    // A loop, so that runs of no frames are passed over without being opened for reading. The
    // check at a run's end happens on the call after its last frames: a caller must read on until
    // it gets 0 for the last file to be checked.
    while (current_ < sources_.size() && doneInCurrent_ == sources_[current_].frameCount) {
        const Outcome unchanged = checkStamp("while it was read");
        if (!unchanged.ok)
            return unchanged;
        closeCurrent();
        ++current_;
        doneInCurrent_ = 0;
    }
    // A capacity of 0 gives the same answer as the end of the audio.
    if (current_ == sources_.size() || capacity == 0)
        return Outcome::success();
    if (!file_.valid() && !decoded_) {
        const Outcome opened = openCurrent();
        if (!opened.ok)
            return opened;
    }

    const PcmSource& source = sources_[current_];
    uint64_t wanted = source.frameCount - doneInCurrent_;
    if (wanted > capacity)
        wanted = capacity;
    if (decoded_)
        return readDecoded(frames, static_cast<size_t>(wanted), got);
    DWORD bytesRead = 0;
    const DWORD bytesWanted = static_cast<DWORD>(wanted * kBytesPerFrame);
    if (!ReadFile(file_.get(), frames, bytesWanted, &bytesRead, nullptr))
        return Outcome::failure("cannot read " + source.path + ": " +
                                windowsErrorText(GetLastError()));
    // `wanted` never goes past the run's end, so a short count means the file itself ended.
    if (bytesRead != bytesWanted)
        return Outcome::failure(source.path + " ended early: it was shortened while being read");
    // Swaps the two bytes within each 16-bit sample and leaves the channels in place: 0x11223344
    // becomes 0x22114433.
    if (source.bigEndian)
        for (size_t i = 0; i < wanted; ++i)
            frames[i] = (frames[i] & 0xFF00FF00u) >> 8 | (frames[i] & 0x00FF00FFu) << 8;
    got = static_cast<size_t>(wanted);
    doneInCurrent_ += wanted;
    return Outcome::success();
}

Outcome PcmReader::readDecoded(uint32_t* frames, size_t wanted, size_t& got) {
    const Outcome decoded = decoded_->read(frames, wanted, got);
    if (!decoded.ok)
        return decoded;
    // `wanted` is above 0 here, so 0 frames means the decoder has run out. Passed on as success,
    // it would look like the end of all the audio. A count below `wanted` is fine: the next call
    // asks for the rest.
    if (got == 0) // the decoder counts the run as this reader does
        return Outcome::failure(sources_[current_].path +
                                " ended before the audio the rip expects of it");
    doneInCurrent_ += got;
    return Outcome::success();
}
