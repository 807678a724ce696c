/*
 * Predicts what the plug-in should do for each call its host makes: the result, the encoder calls
 * with their arguments, the message boxes and the bytes of the output file. Encoder results come
 * from scripted queues, which the predictions consume in the order the calls are expected. A
 * stream starts in initStream, collects samples in writeBuffer and ends in closeStream, with its
 * state kept under a stream id between them. The load count decides whether streams can be opened,
 * and its return to zero resets the scripted encoder.
 */
#include "reliability/host_model.h"

#include "support/oracle.h"

#include <algorithm>
#include <cstring>

const char* const kSettingNames[kSettingCount] = {"StereoMode", "Copyright", "CRC", "Original",
                                                  "Private"};

namespace {

// Positions in SettingsModel's values, in the same order as kSettingNames; the two must change
// together.
enum SettingIndex { kStereoMode = 0, kCopyright = 1, kCrc = 2, kOriginal = 3, kPrivate = 4 };

// Larger than any block a 32-bit process can be given.
constexpr uint64_t kImpossibleAllocation = 0x7FFF0000u;

// The match is exact, including case. Text not in the table gives kNoGenre.
uint8_t genreByteFor(const char* text) {
    for (const oracle::GenreCase& genre : oracle::kGenreCases)
        if (std::strcmp(genre.text, text) == 0)
            return genre.genreByte;
    return oracle::kNoGenre;
}

} // namespace

// Models a read into a 4-byte area, where a failed read leaves the setting at 0, just as an
// unusable key does.
uint32_t SettingsModel::read(int index) const {
    if (!keyUsable)
        return 0;
    const SettingValue& value = values[index];
    switch (value.kind) {
    case SettingKind::Missing:
    case SettingKind::Qword: // longer than the 4-byte area: the read fails
    case SettingKind::EmptyString:
        return 0; // one NUL byte
    case SettingKind::Dword:
        return value.number;
    case SettingKind::StringZero:
        // The value is 48, not 0, so initStream treats a setting stored as the text "0" as
        // switched on.
        return '0'; // "0" and its NUL: the bytes 30 00
    case SettingKind::Binary: {
        if (value.binary.size() > 4)
            return 0;
        uint32_t number = 0;
        // Low byte first, with absent bytes left as zero: 01 02 reads as 0x0201, which is 513.
        for (size_t i = 0; i < value.binary.size(); ++i)
            number |= static_cast<uint32_t>(value.binary[i]) << (8 * i);
        return number;
    }
    }
    return 0;
}

std::array<uint8_t, 128> expectedTag(const TrackTagInfo& track) {
    // A record of the shorter size ends before the genre field, so that field must not be read.
    const uint8_t genre = track.recordSize == kTrackTagInfoSizeWithoutGenre
                              ? oracle::kNoGenre
                              : genreByteFor(track.genre);
    const std::vector<uint8_t> bytes =
        oracle::id3v1Tag(track.title, track.artist, track.album, genre);
    std::array<uint8_t, 128> tag{};
    std::copy(bytes.begin(), bytes.end(), tag.begin());
    return tag;
}

void HostModel::setExactInitOutputs(uint32_t chunkSamples, uint32_t outputSize) {
    initChunkSamples_ = chunkSamples;
    initOutputSize_ = outputSize;
}

// Results are used first in, first out, one per expected call of that kind. An empty queue means
// success, so a test scripts only as far as its last failure.
int32_t HostModel::nextResult(int32_t kind) {
    if (script_[kind].empty())
        return 0;
    const int32_t result = script_[kind].front();
    script_[kind].pop_front();
    return result;
}

// Handles start again at 1, but nextStreamId_ carries on, so stream ids are not reused after a
// reload.
void HostModel::resetDouble() {
    for (auto& queue : script_)
        queue.clear();
    initChunkSamples_ = 0;
    initOutputSize_ = 0;
    flushOutput_.clear();
    nextHandle_ = 1;
}

Expectation HostModel::initPlugInDll(bool completeLibraryFound) {
    Expectation expected;
    // The library matters only for the first load; while the count is above zero, further loads
    // succeed without it.
    if (loadCount_ == 0 && !completeLibraryFound) {
        expected.result = 0;
        return expected;
    }
    ++loadCount_;
    expected.result = 1;
    return expected;
}

// Closing when nothing is loaded still returns 1. After two loads, the first close returns exactly
// 1, and the second may return any nonzero value and resets the scripted encoder.
Expectation HostModel::closePlugInDll() {
    Expectation expected;
    expected.result = 1;
    if (loadCount_ == 0)
        return expected;
    if (--loadCount_ == 0) {
        expected.resultAnyNonZero = true;
        resetDouble();
    }
    return expected;
}

Expectation HostModel::query(int32_t plugInNumber) const {
    Expectation expected;
    expected.result = loaded() && plugInNumber == 0 ? 1 : 0;
    return expected;
}

Expectation HostModel::getFormatInfo(int32_t plugInNumber, int32_t formatIndex) const {
    Expectation expected = query(plugInNumber);
    // There are 28 formats, 0 to 27. The plug-in number and load state were already judged by
    // query.
    if (formatIndex < 0 || formatIndex > 27)
        expected.result = 0;
    return expected;
}

// Takes one scripted close result. initStream ignores that result, while closeStream lets it
// decide the outcome.
ExpectedCall HostModel::release(uint32_t handle) {
    ExpectedCall call{};
    call.kind = kFakeCloseStream;
    call.handle = handle;
    call.result = nextResult(kFakeCloseStream);
    return call;
}

// Returns 0 on success, 2 when the encoder answers 1 or 2, 3 when only the output folder is at
// fault, and 1 for everything else. streamId is set only on success.
Expectation HostModel::initStream(int32_t plugInNumber, int32_t formatIndex,
                                  const SettingsModel& settings, const TrackTagInfo& track,
                                  OutputPlace place, int& streamId) {
    Expectation expected;
    expected.result = 1;
    if (plugInNumber != 0 || !loaded() || formatIndex < 0 || formatIndex > 27)
        return expected;

    // Even indexes are stereo and odd ones mono, so 4 is stereo and 5 is mono. Mono always gets
    // mode 3, whatever StereoMode holds.
    const bool stereo = formatIndex % 2 == 0;
    ExpectedCall init{};
    init.kind = kFakeInitStream;
    init.config.configKind = 0;
    init.config.sampleRate = 44100;
    init.config.mode = stereo ? (settings.read(kStereoMode) != 0 ? 2 : 0) : 3;
    init.config.bitrate = oracle::bitrateOf(formatIndex);
    init.config.copyrightBit = settings.read(kCopyright) != 0;
    init.config.crcEnabled = settings.read(kCrc) != 0;
    init.config.originalBit = settings.read(kOriginal) != 0;
    init.config.privateBit = settings.read(kPrivate) != 0;
    init.result = nextResult(kFakeInitStream);
    // Only a successful init uses up a handle number, so failures leave no gaps in the sequence.
    init.handle = init.result == 0 ? nextHandle_++ : 0;
    expected.calls.push_back(init);
    if (init.result == 1 || init.result == 2) {
        expected.result = 2;
        return expected;
    }
    // No release is expected on these paths, because a failed init gave no handle to close.
    if (init.result != 0)
        return expected;

    const uint32_t chunk = initChunkSamples_;
    // The chunk counts single samples, so a stereo chunk must be even to hold whole left and right
    // pairs.
    const bool chunkUsable = chunk != 0 && !(stereo && chunk % 2 != 0);
    const bool buffersObtained =
        2ull * chunk < kImpossibleAllocation && uint64_t{initOutputSize_} < kImpossibleAllocation;
    if (!chunkUsable || !buffersObtained || place == OutputPlace::MissingFolder) {
        expected.calls.push_back(release(init.handle));
        // Chunk and buffer failures win over a missing folder, so 3 appears only when both were
        // fine.
        expected.result = chunkUsable && buffersObtained ? 3 : 1;
        return expected;
    }

    Stream stream{};
    stream.stereo = stereo;
    stream.chunkSamples = chunk;
    stream.outputSize = initOutputSize_;
    stream.handle = init.handle;
    stream.place = place;
    stream.tag = expectedTag(track);
    streamId = nextStreamId_++;
    streams_[streamId] = stream;
    expected.result = 0;
    return expected;
}

// The fake encoder's output is the held samples themselves, low byte first, cut to the stream's
// output size: sample 0x1234 becomes 34 12. A failure yields no output. The held samples are not
// cleared here; writeBuffer does that once the output is written.
ExpectedCall HostModel::encode(const Stream& stream, std::vector<uint8_t>& output) {
    ExpectedCall call{};
    call.kind = kFakeEncodeChunk;
    call.handle = stream.handle;
    call.samples = stream.held;
    call.result = nextResult(kFakeEncodeChunk);
    output.clear();
    if (call.result == 0) {
        for (int16_t sample : stream.held) {
            output.push_back(static_cast<uint8_t>(sample & 0xFF));
            output.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
        }
        if (output.size() > stream.outputSize)
            output.resize(stream.outputSize);
        call.bytesWritten = static_cast<uint32_t>(output.size());
    }
    return call;
}

ExpectedCall HostModel::deinit(const Stream& stream, std::vector<uint8_t>& output) {
    ExpectedCall call{};
    call.kind = kFakeDeinitStream;
    call.handle = stream.handle;
    call.result = nextResult(kFakeDeinitStream);
    output.clear();
    if (call.result == 0) {
        // The flushed bytes are set by the test and cut to the same output size as a chunk.
        output = flushOutput_;
        if (output.size() > stream.outputSize)
            output.resize(stream.outputSize);
        call.bytesWritten = static_cast<uint32_t>(output.size());
    }
    return call;
}

// On a full disk nothing reaches fileBytes. A write smaller than the stdio buffer still reports
// success, and closeStream accounts for the failure later.
bool HostModel::write(Stream& stream, const std::vector<uint8_t>& bytes) {
    if (bytes.empty())
        return true;
    if (stream.place == OutputPlace::DiskFull)
        return bytes.size() < kStdioBufferSize; // the driver sends no small write to a full disk
    stream.fileBytes.insert(stream.fileBytes.end(), bytes.begin(), bytes.end());
    return true;
}

// Samples short of a full chunk stay in held for the next call. With stereo chunks of 4 samples, 5
// frames give two encoder calls and leave 2 samples held.
Expectation HostModel::writeBuffer(int streamId, int32_t frameCount, const uint32_t* frames) {
    Expectation expected;
    expected.result = 0;
    if (frameCount <= 0)
        return expected;
    Stream& stream = streams_.at(streamId);
    int32_t position = 0;
    for (;;) {
        while (stream.held.size() < stream.chunkSamples && position < frameCount) {
            const uint32_t frame = frames[position++];
            // The low half of a frame is the left channel and the high half the right.
            const auto left = static_cast<int16_t>(frame & 0xFFFF);
            const auto right = static_cast<int16_t>(frame >> 16);
            if (stream.stereo) {
                stream.held.push_back(left);
                stream.held.push_back(right);
            } else {
                stream.held.push_back(oracle::monoMix(left, right));
            }
        }
        if (stream.held.size() >= stream.chunkSamples) {
            std::vector<uint8_t> output;
            expected.calls.push_back(encode(stream, output));
            // Returning here leaves held full and drops the remaining frames, so the next call
            // starts by encoding the same chunk again. Only an encoder failure shows a box; a
            // failed write returns 4 silently.
            if (expected.calls.back().result != 0) {
                expected.boxes.push_back(oracle::encoderFailureText(expected.calls.back().result));
                expected.result = 4;
                return expected;
            }
            if (!write(stream, output)) {
                expected.result = 4;
                return expected;
            }
            stream.held.clear();
        }
        if (position >= frameCount)
            return expected;
    }
}

// The last encode is expected even when no samples are held. If the encoder fails, the flush is
// skipped, but a failed write of its output does not skip it. The release and the tag follow in
// either case, and the stream is gone afterwards whatever the result.
Expectation HostModel::closeStream(int streamId, std::vector<uint8_t>& fileBytes) {
    Stream& stream = streams_.at(streamId);
    Expectation expected;

    std::vector<uint8_t> output;
    expected.calls.push_back(encode(stream, output));
    int32_t encodeStatus = expected.calls.back().result;
    int32_t flushStatus = 0;
    if (encodeStatus == 0) {
        if (!write(stream, output))
            encodeStatus = 4;
        expected.calls.push_back(deinit(stream, output));
        flushStatus = expected.calls.back().result;
        if (flushStatus == 0 && !write(stream, output))
            flushStatus = 4;
    }
    expected.calls.push_back(release(stream.handle));
    const int32_t releaseStatus = expected.calls.back().result;

    std::vector<uint8_t> tag(stream.tag.begin(), stream.tag.end());
    // Passes an earlier flush failure through, so a tag written successfully cannot hide it.
    const int32_t tagStatus = write(stream, tag) ? flushStatus : 4;
    // Closing a file on a full disk flushes what was buffered, and fails.
    const bool fileClosed = stream.place != OutputPlace::DiskFull;

    expected.result =
        encodeStatus != 0 || tagStatus != 0 || releaseStatus != 0 || !fileClosed ? 4 : 0;
    // Copied before the erase, which ends the life of the stream reference.
    fileBytes = stream.fileBytes;
    streams_.erase(streamId);
    return expected;
}

// The misuse predictions expect no encoder calls and leave the model's state untouched.
Expectation HostModel::writeBufferWithNullHandle() {
    Expectation expected;
    expected.result = 1;
    expected.boxes.push_back(oracle::kIllegalStreamHandle);
    return expected;
}

Expectation HostModel::writeBufferWithForeignStream() {
    Expectation expected;
    expected.result = 4;
    expected.boxes.push_back(oracle::kInvalidPlugInNumber);
    return expected;
}

// Unlike a write with a null handle, this shows no message box.
Expectation HostModel::closeStreamWithBadHandle() {
    Expectation expected;
    expected.result = 1;
    return expected;
}
