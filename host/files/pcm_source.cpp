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
bool PcmReader::checkStamp(const char* when, std::string& error) const {
    const PcmSource& source = sources_[current_];
    FileIdentity identity;
    FileStamp now;
    if (!source.stamped || (identifyFile(source.path, identity, now) && now == source.stamp))
        return true;
    error = source.path + " changed " + when +
            " (its size or last write is not what the rip began with): rip again for the file as "
            "it is now";
    return false;
}

bool PcmReader::openCurrent(std::string& error) {
    if (!checkStamp("after this rip began", error))
        return false;
    const PcmSource& source = sources_[current_];
    const uint64_t first = source.dataOffset / kBytesPerFrame + source.firstFrame;
    switch (source.image) {
    case ImageFormat::Flac:
        decoded_ = std::make_unique<FlacPcmReader>(source.path, first, source.frameCount);
        return true;
    case ImageFormat::WavPack:
        decoded_ = std::make_unique<WavPackPcmReader>(source.path, first, source.frameCount);
        return true;
    case ImageFormat::None:
        break;
    }
    const HANDLE file = CreateFileW(systemPath(source.path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open " + source.path + ": " + windowsErrorText(GetLastError());
        return false;
    }
    file_.reset(file);
    LARGE_INTEGER position;
    position.QuadPart =
        static_cast<LONGLONG>(source.dataOffset + source.firstFrame * kBytesPerFrame);
    if (!SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN)) {
        error = "cannot seek in " + source.path + ": " + windowsErrorText(GetLastError());
        return false;
    }
    return true;
}

bool PcmReader::read(uint32_t* frames, size_t capacity, size_t& got, std::string& error) {
    got = 0;
    while (current_ < sources_.size() && doneInCurrent_ == sources_[current_].frameCount) {
        if (!checkStamp("while it was read", error))
            return false;
        closeCurrent();
        ++current_;
        doneInCurrent_ = 0;
    }
    if (current_ == sources_.size() || capacity == 0)
        return true;
    if (!file_.valid() && !decoded_ && !openCurrent(error))
        return false;

    const PcmSource& source = sources_[current_];
    uint64_t wanted = source.frameCount - doneInCurrent_;
    if (wanted > capacity)
        wanted = capacity;
    if (decoded_)
        return readDecoded(frames, static_cast<size_t>(wanted), got, error);
    DWORD bytesRead = 0;
    const DWORD bytesWanted = static_cast<DWORD>(wanted * kBytesPerFrame);
    if (!ReadFile(file_.get(), frames, bytesWanted, &bytesRead, nullptr)) {
        error = "cannot read " + source.path + ": " + windowsErrorText(GetLastError());
        return false;
    }
    if (bytesRead != bytesWanted) {
        error = source.path + " ended early: it was shortened while being read";
        return false;
    }
    if (source.bigEndian)
        for (size_t i = 0; i < wanted; ++i)
            frames[i] = (frames[i] & 0xFF00FF00u) >> 8 | (frames[i] & 0x00FF00FFu) << 8;
    got = static_cast<size_t>(wanted);
    doneInCurrent_ += wanted;
    return true;
}

bool PcmReader::readDecoded(uint32_t* frames, size_t wanted, size_t& got, std::string& error) {
    if (!decoded_->read(frames, wanted, got)) {
        error = decoded_->error();
        return false;
    }
    if (got == 0) { // the decoder counts the run as this reader does
        error = sources_[current_].path + " ended before the audio the rip expects of it";
        return false;
    }
    doneInCurrent_ += got;
    return true;
}
