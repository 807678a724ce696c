// BLADEENC.DLL through its five exports: what it accepts and refuses, the
// sizes it reports, the handles it hands out, and the MPEG frames it writes.
#include "bladeenc/real_encoder_library.h"
#include "support/test_signals.h"
#include "formats/mp3_frames.h"
#include "support/module_exports.h"
#include "support/oracle.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Drives the built encoder DLL directly and checks both its return codes and the bytes it emits.
// The fixture loads the library, keeps a list of the streams still open, and wraps the open,
// encode, flush, close sequence that a stream must follow. Some tests call the raw entry points
// with bad configs, pointers, handles or sizes and look at what was left unchanged. Others encode
// generated tones or noise and parse the resulting frames back. The constant here is put in
// out-parameters beforehand, so that a write made during a refused call shows up.
constexpr uint32_t kUntouched = 0xDEADBEEF;

using oracle::kBitrates;
const uint8_t kModes[] = {kModeJointStereo, kModeTwoChannelStereo, kModeMono};

EncoderConfig makeConfig(uint8_t mode, uint16_t bitrate, uint32_t flagBits = 0) {
    EncoderConfig config{};
    config.configKind = kConfigKindMp3;
    config.sampleRate = 44100;
    config.mode = mode;
    config.bitrate = bitrate;
    config.privateBit = flagBits & 1;
    config.crcEnabled = (flagBits >> 1) & 1;
    config.copyrightBit = (flagBits >> 2) & 1;
    config.originalBit = (flagBits >> 3) & 1;
    return config;
}

// Chunk sizes and sample counts passed to the library run over all channels, so tests multiply a
// per-channel count by this: 1152 becomes 2304 for either stereo mode.
int channelsOf(uint8_t mode) {
    return mode == kModeMono ? 1 : 2;
}

// Translates the config's mode byte into the parsed header's enum, so the two can be compared.
// Anything that is neither mono nor two-channel falls to joint stereo, which is the remaining
// entry of kModes.
MpegChannelMode headerModeOf(uint8_t mode) {
    switch (mode) {
    case kModeMono:
        return MpegChannelMode::Mono;
    case kModeTwoChannelStereo:
        return MpegChannelMode::Stereo;
    default:
        return MpegChannelMode::JointStereo;
    }
}

// What any plug-in written for a BLADEENC.DLL looks up: these five names and
// nothing by ordinal alone.
TEST(EncoderLibraryImage, ExportsExactlyTheFiveEntryPoints) {
    const ModuleExports exports = readModuleExports(realEncoderLibraryPath());
    ASSERT_TRUE(exports.mapped) << "cannot map " << realEncoderLibraryPath();
    // The comparison of the two vectors depends on order, hence a sorted copy of the expected
    // names.
    std::vector<std::string> expected(std::begin(oracle::kEncoderEntryPoints),
                                      std::end(oracle::kEncoderEntryPoints));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, exports.names);
    // A function exported without a name would be absent from the name list and pass the check
    // above; the function count catches it.
    EXPECT_EQ(5u, exports.functionCount) << "exports by ordinal only";
}

// Every handle obtained through open() is noted in `opened` until close() takes it out, so a test
// that stops halfway at a fatal assertion still has its streams closed.
class EncoderLibrary : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which then
    // finds `opened` empty and calls nothing through the unloaded entry points.
    void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }
    void TearDown() override {
        for (const EncoderStreamHandle handle : opened)
            library.api.beCloseStream(handle);
    }

    // Opens a stream (closed again by TearDown) and returns its handle, or 0.
    EncoderStreamHandle open(const EncoderConfig& config, uint32_t* chunk = nullptr,
                             uint32_t* outputSize = nullptr) {
        // Locals stand in for the caller's optional pointers, because the library refuses a null
        // out-parameter; the values are copied out afterwards only where they were asked for.
        uint32_t samples = 0, bytes = 0;
        EncoderStreamHandle handle = 0;
        const int32_t result = library.api.beInitStream(&config, &samples, &bytes, &handle);
        // Has to be an EXPECT: the ASSERT macros return without a value, which a function
        // returning a handle cannot do. The 0 returned below lets the caller stop instead.
        EXPECT_EQ(kEncoderOk, result)
            << "mode " << int(config.mode) << ", " << config.bitrate << " kbit/s";
        if (result != kEncoderOk)
            return 0;
        opened.push_back(handle);
        if (chunk != nullptr)
            *chunk = samples;
        if (outputSize != nullptr)
            *outputSize = bytes;
        return handle;
    }

    // Takes a handle that is still in `opened`; for any other, find() yields end(), which erase()
    // must not be given. Removing the entry keeps TearDown from closing the same handle a second
    // time.
    void close(EncoderStreamHandle handle) {
        EXPECT_EQ(kEncoderOk, library.api.beCloseStream(handle));
        opened.erase(std::find(opened.begin(), opened.end(), handle));
    }

    // Encodes the samples in pieces of at most pieceSamples, flushes, closes
    // and returns everything the stream produced.
    std::vector<uint8_t> encodeAll(const EncoderConfig& config, const std::vector<int16_t>& pcm,
                                   uint32_t pieceSamples = 0) {
        // A pieceSamples of 0 means one full chunk a call. The count covers all channels, so for
        // stereo it must be even, and it must not exceed the chunk, or the library refuses the
        // call.
        uint32_t chunk = 0, outputSize = 0;
        const EncoderStreamHandle handle = open(config, &chunk, &outputSize);
        std::vector<uint8_t> stream;
        if (handle == 0)
            return stream;
        if (pieceSamples == 0)
            pieceSamples = chunk;
        // One buffer of the reported size serves every call. Each call starts again at its
        // beginning, so the bytes must be appended to the stream before the next call overwrites
        // them.
        std::vector<uint8_t> output(outputSize);
        uint32_t bytes = 0;
        // The last piece takes what is left: 70520 stereo samples in chunks of 2304 make 30 full
        // calls and one of 1400.
        for (size_t at = 0; at < pcm.size(); at += pieceSamples) {
            const uint32_t count =
                static_cast<uint32_t>(std::min<size_t>(pieceSamples, pcm.size() - at));
            EXPECT_EQ(kEncoderOk,
                      library.api.beEncodeChunk(handle, count, &pcm[at], output.data(), &bytes));
            stream.insert(stream.end(), output.begin(), output.begin() + bytes);
        }
        // The flush hands over what the encoder still holds back, and has to come before the
        // close, after which the handle is no longer valid.
        EXPECT_EQ(kEncoderOk, library.api.beDeinitStream(handle, output.data(), &bytes));
        stream.insert(stream.end(), output.begin(), output.begin() + bytes);
        close(handle);
        return stream;
    }

    // GoogleTest builds a new fixture for each test, so each one has its own library object and
    // starts with an empty list of streams.
    RealEncoderLibrary library;
    std::vector<EncoderStreamHandle> opened;
};

TEST_F(EncoderLibrary, VersionFillsEveryFieldWithTheBuiltEngine) {
    EncoderVersion version;
    // Filling the struct with a non-zero pattern first makes a field that the call skips stand
    // out; zeroed memory would hide a missed zero such as the minor version.
    std::memset(&version, 0xCC, sizeof version);
    library.api.beVersion(&version);

    EXPECT_EQ(1, version.dllMajorVersion);
    EXPECT_EQ(0, version.dllMinorVersion);
    // The pinned LAME sources are 3.100.
    EXPECT_EQ(3, version.engineMajorVersion);
    EXPECT_EQ(100, version.engineMinorVersion);
    EXPECT_EQ(18, version.releaseDay);
    EXPECT_EQ(12, version.releaseMonth);
    EXPECT_EQ(2026, version.releaseYear);

    // The length search is bounded by the array, so a homepage without a terminator ends in a
    // failed assertion and not in a read past the struct.
    const size_t length = strnlen(version.homepage, sizeof version.homepage);
    ASSERT_LT(length, sizeof version.homepage) << "homepage not NUL-terminated";
    EXPECT_GT(length, 4u);
    EXPECT_NE(nullptr, std::strstr(version.homepage, "http")) << version.homepage;
    // Looks at the whole tail after the text: a library that wrote only the string and its
    // terminator would leave the 0xCC filling behind it.
    for (size_t i = length; i < sizeof version.homepage; ++i)
        ASSERT_EQ(0, version.homepage[i]) << "byte " << i << " after the homepage left unset";

    library.api.beVersion(nullptr); // must not crash
}

TEST_F(EncoderLibrary, InitReportsChunkOfOneFramePerChannelAndWorstCaseOutput) {
    for (const uint8_t mode : kModes) {
        uint32_t chunk = 0, outputSize = 0;
        ASSERT_NE(0u, open(makeConfig(mode, 128), &chunk, &outputSize));
        // The reported chunk counts samples over all channels: 1152 for mono, 2304 for both stereo
        // modes.
        EXPECT_EQ(1152u * channelsOf(mode), chunk) << "mode " << int(mode);
        // LAME's documented bound for 1152 samples a channel, and its flush's 7200.
        EXPECT_GE(outputSize, 1152u * 5 / 4 + 7200) << "mode " << int(mode);
    }
}

TEST_F(EncoderLibrary, InitRefusesConfigsItCannotEncode) {
    // Each row names one change to a good config and the error it must give. Lambdas without
    // captures convert to the plain function pointer held in `spoil`.
    struct Case {
        const char* what;
        void (*spoil)(EncoderConfig&);
        int32_t expected;
    };
    // Rows spoil a single field each, so a refusal can be traced to that field. A wrong config
    // kind or sample rate gives kEncoderInvalidFormat; a bad mode, bitrate or header bit gives
    // kEncoderInvalidFormatParameters.
    const Case cases[] = {
        {"config kind 1", [](EncoderConfig& c) { c.configKind = 1; }, kEncoderInvalidFormat},
        {"48000 Hz", [](EncoderConfig& c) { c.sampleRate = 48000; }, kEncoderInvalidFormat},
        {"22050 Hz", [](EncoderConfig& c) { c.sampleRate = 22050; }, kEncoderInvalidFormat},
        {"0 Hz", [](EncoderConfig& c) { c.sampleRate = 0; }, kEncoderInvalidFormat},
        {"mode 1 (dual channel)", [](EncoderConfig& c) { c.mode = 1; },
         kEncoderInvalidFormatParameters},
        {"mode 4", [](EncoderConfig& c) { c.mode = 4; }, kEncoderInvalidFormatParameters},
        {"mode 255", [](EncoderConfig& c) { c.mode = 255; }, kEncoderInvalidFormatParameters},
        {"0 kbit/s (free format)", [](EncoderConfig& c) { c.bitrate = 0; },
         kEncoderInvalidFormatParameters},
        {"8 kbit/s (MPEG-2 only)", [](EncoderConfig& c) { c.bitrate = 8; },
         kEncoderInvalidFormatParameters},
        {"144 kbit/s (MPEG-2 only)", [](EncoderConfig& c) { c.bitrate = 144; },
         kEncoderInvalidFormatParameters},
        {"129 kbit/s", [](EncoderConfig& c) { c.bitrate = 129; }, kEncoderInvalidFormatParameters},
        {"384 kbit/s (layer II only)", [](EncoderConfig& c) { c.bitrate = 384; },
         kEncoderInvalidFormatParameters},
        {"private bit 2", [](EncoderConfig& c) { c.privateBit = 2; },
         kEncoderInvalidFormatParameters},
        {"crc 0xFFFFFFFF", [](EncoderConfig& c) { c.crcEnabled = 0xFFFFFFFF; },
         kEncoderInvalidFormatParameters},
        {"copyright bit 2", [](EncoderConfig& c) { c.copyrightBit = 2; },
         kEncoderInvalidFormatParameters},
        {"original bit 256", [](EncoderConfig& c) { c.originalBit = 256; },
         kEncoderInvalidFormatParameters},
    };
    for (const Case& test : cases) {
        // Built afresh for each row, so one row's damage does not carry over into the next.
        EncoderConfig config = makeConfig(kModeJointStereo, 128);
        test.spoil(config);
        // All three outputs start from the marker value, as a refused init must leave them alone
        // as well as return the right code.
        uint32_t chunk = kUntouched, outputSize = kUntouched;
        EncoderStreamHandle handle = kUntouched;
        EXPECT_EQ(test.expected, library.api.beInitStream(&config, &chunk, &outputSize, &handle))
            << test.what;
        EXPECT_EQ(kUntouched, handle) << test.what << ": a refusal hands out no handle";
        EXPECT_EQ(kUntouched, chunk) << test.what;
        EXPECT_EQ(kUntouched, outputSize) << test.what;
    }
}

TEST_F(EncoderLibrary, InitRefusesNullPointers) {
    const EncoderConfig config = makeConfig(kModeJointStereo, 128);
    uint32_t chunk = 0, outputSize = 0;
    // Each call below nulls one argument and keeps the others valid. The marker must survive the
    // first three calls, which do receive the handle's address.
    EncoderStreamHandle handle = kUntouched;
    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beInitStream(nullptr, &chunk, &outputSize, &handle));
    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beInitStream(&config, nullptr, &outputSize, &handle));
    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beInitStream(&config, &chunk, nullptr, &handle));
    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beInitStream(&config, &chunk, &outputSize, nullptr));
    EXPECT_EQ(kUntouched, handle);
}

TEST_F(EncoderLibrary, HandlesThatNameNoOpenStreamGiveInvalidHandle) {
    // Two streams are opened and one closed again, giving a handle that was once good to try
    // beside the invented ones, while the other stays open to show it is not disturbed.
    const EncoderStreamHandle live = open(makeConfig(kModeJointStereo, 128));
    ASSERT_NE(0u, live);
    const EncoderStreamHandle closed = open(makeConfig(kModeJointStereo, 128));
    close(closed);

    // The last four entries are derived from the live handle by changing bit 8, bit 7, the low end
    // or the top byte. A lookup that compared only part of the value would take one of them for an
    // open stream.
    const EncoderStreamHandle bad[] = {
        0,
        1,
        0xFFFFFFFF,
        0x12345678,
        closed,
        live ^ 0x100u,  // same slot, another use of it
        live ^ 0x80u,   // a slot beyond the table
        live + 1,       // a neighbouring slot, not open
        live & 0xFFFFFF // without its marker
    };
    // The buffers and the sample count, one stereo chunk, are valid, which leaves the handle as
    // the only reason to refuse.
    std::vector<uint8_t> output(16384);
    std::vector<int16_t> samples(2304);
    for (const EncoderStreamHandle handle : bad) {
        uint32_t bytes = kUntouched;
        EXPECT_EQ(kEncoderInvalidHandle,
                  library.api.beEncodeChunk(handle, 2304, samples.data(), output.data(), &bytes))
            << std::hex << handle;
        EXPECT_EQ(kEncoderInvalidHandle, library.api.beDeinitStream(handle, output.data(), &bytes))
            << std::hex << handle;
        EXPECT_EQ(kEncoderInvalidHandle, library.api.beCloseStream(handle)) << std::hex << handle;
    }
    // The live stream survived all of that.
    uint32_t bytes = 0;
    EXPECT_EQ(kEncoderOk,
              library.api.beEncodeChunk(live, 2304, samples.data(), output.data(), &bytes));
}

TEST_F(EncoderLibrary, HandleTableRunsOutAndRecoversWithoutConfusingOldHandles) {
    // One config serves all the streams, so the output size reported while filling the table also
    // fits the stream reopened at the end.
    const EncoderConfig config = makeConfig(kModeMono, 32);
    std::vector<EncoderStreamHandle> handles;
    uint32_t chunk = 0, outputSize = 0;
    EncoderStreamHandle handle = 0;
    int32_t result = kEncoderOk;
    // Calls the library directly, since open() would record the expected final refusal as a
    // failure. The size test comes first and caps the loop at 1000 streams; if the table has not
    // run out by then, result is still kEncoderOk and the check below fails.
    while (handles.size() < 1000 && (result = library.api.beInitStream(&config, &chunk, &outputSize,
                                                                       &handle)) == kEncoderOk) {
        handles.push_back(handle);
        // Noted in both lists: `handles` keeps the order of opening for this test, `opened` lets
        // TearDown close the streams.
        opened.push_back(handle);
    }
    EXPECT_EQ(kEncoderNoMoreHandles, result) << "after " << handles.size() << " streams";
    EXPECT_GE(handles.size(), 16u);

    // With the table full, freeing one stream is what makes room for the next. The new handle must
    // differ from the released one, or a caller still holding the old value would reach someone
    // else's stream.
    const EncoderStreamHandle released = handles[3];
    close(released);
    const EncoderStreamHandle reopened = open(config);
    ASSERT_NE(0u, reopened);
    EXPECT_NE(released, reopened);
    EXPECT_EQ(kEncoderInvalidHandle, library.api.beCloseStream(released));
    uint32_t bytes = 0;
    std::vector<uint8_t> output(outputSize);
    // An empty chunk with a null sample pointer is accepted on an open stream, so this shows
    // cheaply that the new handle works and that closing the old one did not hit it.
    EXPECT_EQ(kEncoderOk, library.api.beEncodeChunk(reopened, 0, nullptr, output.data(), &bytes));
}

TEST_F(EncoderLibrary, EncodeRefusesCallsOutsideTheChunkContract) {
    uint32_t chunk = 0, outputSize = 0;
    const EncoderStreamHandle handle = open(makeConfig(kModeJointStereo, 128), &chunk, &outputSize);
    ASSERT_NE(0u, handle);
    // Two samples more than a chunk, so the oversized call below still points at real memory.
    std::vector<int16_t> samples(chunk + 2);
    std::vector<uint8_t> output(outputSize);
    uint32_t bytes = kUntouched;

    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beEncodeChunk(handle, chunk, nullptr, output.data(), &bytes));
    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beEncodeChunk(handle, chunk, samples.data(), nullptr, &bytes));
    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beEncodeChunk(handle, chunk, samples.data(), output.data(), nullptr));
    // Two extra samples, not one, keep the stereo frames whole (2304 + 2 = 2306), so only the size
    // can be at fault. The next call reverses this: 101 is well within the chunk but odd.
    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beEncodeChunk(handle, chunk + 2, samples.data(), output.data(), &bytes))
        << "more than one chunk could overrun the reported output size";
    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beEncodeChunk(handle, 101, samples.data(), output.data(), &bytes))
        << "half a stereo frame";
    // A refused flush must not count as a flush. The encode calls at the end of this test would
    // fail if either of these two had ended the stream.
    EXPECT_EQ(kEncoderInvalidFormatParameters, library.api.beDeinitStream(handle, nullptr, &bytes));
    EXPECT_EQ(kEncoderInvalidFormatParameters,
              library.api.beDeinitStream(handle, output.data(), nullptr));

    // None of the refusals harmed the stream; an empty chunk is fine.
    EXPECT_EQ(kEncoderOk, library.api.beEncodeChunk(handle, 0, nullptr, output.data(), &bytes));
    // With no samples taken in yet, the empty chunk has nothing to give out.
    EXPECT_EQ(0u, bytes);
    EXPECT_EQ(kEncoderOk,
              library.api.beEncodeChunk(handle, chunk, samples.data(), output.data(), &bytes));
}

TEST_F(EncoderLibrary, NothingFollowsTheFlushButTheClose) {
    uint32_t chunk = 0, outputSize = 0;
    const EncoderStreamHandle handle = open(makeConfig(kModeJointStereo, 128), &chunk, &outputSize);
    ASSERT_NE(0u, handle);
    std::vector<uint8_t> output(outputSize);
    std::vector<int16_t> samples(chunk);
    uint32_t bytes = 0;

    // A stream flushed before any sample gives whole frames (or nothing).
    ASSERT_EQ(kEncoderOk, library.api.beDeinitStream(handle, output.data(), &bytes));
    // Parses just the bytes the flush reported, not the whole buffer. Equality with audioBytes
    // means they are all frames, and also holds when there are none.
    const Mp3FileLayout layout = readMp3File({output.begin(), output.begin() + bytes});
    EXPECT_EQ(bytes, layout.audioBytes) << layout.problem;

    // After the flush the handle is still known, so encoding or flushing again gives
    // kEncoderEngineFailure. Only the close makes it unknown, and then the answer changes to
    // kEncoderInvalidHandle.
    EXPECT_EQ(kEncoderEngineFailure,
              library.api.beEncodeChunk(handle, chunk, samples.data(), output.data(), &bytes));
    EXPECT_EQ(kEncoderEngineFailure, library.api.beDeinitStream(handle, output.data(), &bytes));
    close(handle);
    EXPECT_EQ(kEncoderInvalidHandle, library.api.beCloseStream(handle));
}

TEST_F(EncoderLibrary, NoCallWritesBeyondTheReportedOutputSize) {
    // Room behind the reported size, filled with a known byte, so that an overrun lands in the
    // test's own buffer where it can be seen.
    constexpr uint32_t kGuardBytes = 4096;
    for (const uint8_t mode : kModes) {
        uint32_t chunk = 0, outputSize = 0;
        // Noise at 320 kbit/s, the highest Layer III rate, is chosen to push the output towards
        // its largest.
        const EncoderStreamHandle handle = open(makeConfig(mode, 320), &chunk, &outputSize);
        ASSERT_NE(0u, handle);
        // Forty whole chunks in either channel count, so the loop can pass the full chunk size
        // each time without reading past the end of the noise.
        const std::vector<int16_t> noise = noiseSamples(1152 * 40, channelsOf(mode), 7);
        std::vector<uint8_t> output(outputSize + kGuardBytes, 0xA5);
        uint32_t largest = 0, bytes = 0;
        for (size_t at = 0; at < noise.size(); at += chunk) {
            ASSERT_EQ(kEncoderOk,
                      library.api.beEncodeChunk(handle, chunk, &noise[at], output.data(), &bytes));
            largest = std::max(largest, bytes);
        }
        ASSERT_EQ(kEncoderOk, library.api.beDeinitStream(handle, output.data(), &bytes));
        // The flush counts too, since it writes into the same buffer under the same promise.
        largest = std::max(largest, bytes);
        EXPECT_LE(largest, outputSize) << "mode " << int(mode);
        // The reported byte counts alone would not reveal a stray write, so the guard area is
        // checked byte by byte as well.
        for (uint32_t i = outputSize; i < output.size(); ++i)
            ASSERT_EQ(0xA5, output[i]) << "mode " << int(mode) << ": byte " << i << " written";
    }
}

TEST_F(EncoderLibrary, HowSamplesAreSplitIntoCallsDoesNotChangeTheOutput) {
    const Tone tones[] = {{440, 0.5}, {1250, 0.3}};
    for (const uint8_t mode : kModes) {
        const int channels = channelsOf(mode);
        // 1152 * 30 + 700 = 35260 frames, so the input does not end on a chunk boundary even when
        // fed in whole chunks. In calls of 317 frames it makes 111 full ones and a last one of 73.
        const std::vector<int16_t> pcm = sineSamples(1152 * 30 + 700, tones, channels);
        const EncoderConfig config = makeConfig(mode, 128);
        const std::vector<uint8_t> whole = encodeAll(config, pcm);
        // 317 frames a call: never a chunk boundary, and the last call short.
        const std::vector<uint8_t> pieces = encodeAll(config, pcm, 317u * channels);
        // 417 bytes is a 128 kbit/s frame without padding (144 * 128000 / 44100, rounded down).
        // The floor of 12510 bytes keeps two empty or cut-off streams from passing as equal.
        EXPECT_GT(whole.size(), 30u * 417);
        EXPECT_TRUE(whole == pieces)
            << "mode " << int(mode) << ": " << whole.size() << " vs " << pieces.size() << " bytes";
    }
}

// Every frame of a stream: MPEG-1 Layer III at 44100 Hz with the asked
// bitrate, mode and header bits; one frame per chunk, nothing but frames.
void expectFramesAsConfigured(const EncoderConfig& config, const std::vector<uint8_t>& stream,
                              uint32_t chunks) {
    // Spells out the config for the failure messages, as this function runs for many configs
    // within one test.
    const std::string where =
        "mode " + std::to_string(config.mode) + ", " + std::to_string(config.bitrate) +
        " kbit/s, P" + std::to_string(config.privateBit) + " CRC" +
        std::to_string(config.crcEnabled) + " C" + std::to_string(config.copyrightBit) + " O" +
        std::to_string(config.originalBit);
    const Mp3FileLayout layout = readMp3File(stream);
    // Whole frames from the first byte to the last; the reader's only
    // complaint is the tag that the plug-in, not the library, appends.
    ASSERT_EQ(stream.size(), layout.audioBytes) << where << ": " << layout.problem;
    EXPECT_FALSE(layout.hasId3v1Tag) << where;
    // Whole chunks plus LAME's 576-sample delay, padded by the flush: one
    // frame more than chunks. An Info frame, or a count per channel taken
    // for all channels, would change that.
    EXPECT_EQ(chunks + 1, layout.frames.size()) << where;

    // The assertions stop at the first wrong frame and leave only this function, so the caller's
    // loops go on to the next config.
    for (size_t i = 0; i < layout.frames.size(); ++i) {
        const Mp3FrameHeader& frame = layout.frames[i];
        const std::string at = where + ", frame " + std::to_string(i);
        ASSERT_EQ(1, frame.mpegVersion) << at;
        ASSERT_EQ(3, frame.layer) << at;
        ASSERT_EQ(44100, frame.sampleRate) << at;
        ASSERT_EQ(config.bitrate, frame.bitrateKbps) << at;
        ASSERT_EQ(headerModeOf(config.mode), frame.channelMode) << at;
        ASSERT_EQ(config.crcEnabled == 1, frame.crcProtected) << at;
        ASSERT_EQ(config.privateBit == 1, frame.privateBit) << at;
        ASSERT_EQ(config.copyrightBit == 1, frame.copyright) << at;
        ASSERT_EQ(config.originalBit == 1, frame.original) << at;
        ASSERT_EQ(0, frame.emphasis) << at;
        // The mode extension tells how joint stereo frames are coded and may be non-zero there, so
        // it is checked only for plain stereo.
        if (config.mode == kModeTwoChannelStereo) {
            ASSERT_EQ(0, frame.modeExtension) << at << ": mid/side in plain stereo";
        }
    }
    // The first frame carries audio, not the blank placeholder of an Info
    // frame meant to be filled in by seeking back: its side information is
    // not all zero.
    const size_t sideInfoAt = 4 + (config.crcEnabled ? 2 : 0);
    // Sizes for MPEG-1 Layer III: 17 bytes for one channel, 32 for two. The length check that
    // follows keeps the iterators below inside the stream.
    const size_t sideInfoBytes = config.mode == kModeMono ? 17 : 32;
    ASSERT_GE(stream.size(), sideInfoAt + sideInfoBytes);
    EXPECT_FALSE(std::all_of(stream.begin() + sideInfoAt,
                             stream.begin() + sideInfoAt + sideInfoBytes,
                             [](uint8_t byte) { return byte == 0; }))
        << where << ": the first frame is blank";
}

TEST_F(EncoderLibrary, EveryBitrateAndModeGivesItsOwnFrameHeaders) {
    const Tone tones[] = {{440, 0.5}, {3000, 0.4}};
    // Twelve chunks and the 576-sample delay make 14400 samples a channel, or 12.5 frames, so 13
    // frames are expected.
    constexpr uint32_t kChunks = 12;
    unsigned combination = 0;
    for (const uint8_t mode : kModes) {
        const std::vector<int16_t> pcm = sineSamples(1152 * kChunks, tones, channelsOf(mode));
        for (const uint16_t bitrate : kBitrates) {
            // Vary the header bits too; the next test covers all of their combinations.
            const EncoderConfig config = makeConfig(mode, bitrate, combination++ % 16);
            expectFramesAsConfigured(config, encodeAll(config, pcm), kChunks);
        }
    }
}

TEST_F(EncoderLibrary, HeaderBitsAreExactlyThoseAsked) {
    const Tone tones[] = {{440, 0.5}, {3000, 0.4}};
    constexpr uint32_t kChunks = 6;
    for (const uint8_t mode : kModes) {
        const std::vector<int16_t> pcm = sineSamples(1152 * kChunks, tones, channelsOf(mode));
        // All 16 settings of the four bits in each mode, at one bitrate. Two bits swapped or tied
        // together would show up in some of them.
        for (uint32_t flagBits = 0; flagBits < 16; ++flagBits) {
            const EncoderConfig config = makeConfig(mode, 128, flagBits);
            expectFramesAsConfigured(config, encodeAll(config, pcm), kChunks);
        }
    }
}

} // namespace
