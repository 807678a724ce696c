// Every point where a stream's set-up, intake or close calls out, made to
// fail alone, one run per point, in the manner of SQLite's anomaly tests.
// Each run checks the results, the message box, the double's call log (each
// successful beInitStream closed exactly once), the file on disk, and that
// repeating the run leaves no handle and no buffer behind.
//
// Write failures are real: Z:\dev\full under Wine takes small writes into the
// stdio buffer and fails its flush, and fails a write of a buffer's size or
// more at once. A file that cannot grow is not to be had here: a full tmpfs
// or RLIMIT_FSIZE makes Wine report the short write as complete.
#include "support/message_box_catcher.h"
#include "support/plugin_under_test.h"
#include "support/process_figures.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFormat = 16; // 128 kbit/s stereo
// Large buffers, so that one left behind per run shows in the process's memory.
constexpr uint32_t kChunkSamples = 65536;
constexpr uint32_t kOutputSize = 2 * kChunkSamples + 16;
constexpr int32_t kChunkFrames = kChunkSamples / 2;
constexpr uint32_t kRepeats = 16;
constexpr uint64_t kLeakSlack = 1024 * 1024; // below one leaked pair of buffers per run

enum class Phase { SetUp, Intake, Close };

struct FaultPoint {
    const char* name;
    Phase phase;
    int32_t failingKind = -1; // a call of the double to fail, or -1
    int32_t failingResult = 0;
    uint32_t chunkSamples = kChunkSamples; // what beInitStream reports
    uint32_t outputSize = kOutputSize;
    bool diskFull = false;
    bool missingFolder = false;
    int32_t framesWritten = kChunkFrames + 1000; // one chunk and a remainder
    uint32_t flushBytes = 100;
    // What must happen.
    int32_t initResult = 0;
    int32_t writeResult = 0;
    int32_t closeResult = 4;
    const char* box = nullptr;
    const char* calls = "IEEDC"; // Init, Encode, Deinit, Close, in order
};

FaultPoint encoderFailure(const char* name, Phase phase, int32_t kind, int32_t result) {
    FaultPoint point{name, phase};
    point.failingKind = kind;
    point.failingResult = result;
    if (phase == Phase::SetUp) {
        point.initResult = result == 1 || result == 2 ? 2 : 1;
        point.calls = "I";
    } else if (phase == Phase::Intake) {
        point.writeResult = 4;
    } else if (kind == kFakeEncodeChunk) {
        point.calls = "IEEC"; // a refused final chunk skips the flush
    }
    return point;
}

std::vector<FaultPoint> faultPoints() {
    const int32_t failures[] = {1, 2, 3, 4, 5, -1};
    const char* texts[] = {"Invalid Format", "Invalid Format Parameters", "No more Handles",
                           "Invalid Handle", "Unknown BladeEnc Error",    "Unknown BladeEnc Error"};
    std::vector<FaultPoint> points;
    static std::vector<std::string> names;
    names.reserve(64);
    auto named = [](const std::string& name) {
        names.push_back(name);
        return names.back().c_str();
    };
    for (int i = 0; i < 6; ++i)
        points.push_back(encoderFailure(named("beInitStream gives " + std::to_string(failures[i])),
                                        Phase::SetUp, kFakeInitStream, failures[i]));

    FaultPoint setUp{"", Phase::SetUp};
    setUp.initResult = 1;
    setUp.calls = "IC";
    setUp.name = "chunk size 0";
    setUp.chunkSamples = 0;
    points.push_back(setUp);
    setUp.name = "odd chunk size for stereo";
    setUp.chunkSamples = 2305;
    points.push_back(setUp);
    setUp.name = "sample buffer cannot be had";
    setUp.chunkSamples = 0x7FFFFFFE;
    points.push_back(setUp);
    setUp.name = "sample buffer size wraps in 32 bits";
    setUp.chunkSamples = 0x80000000u;
    points.push_back(setUp);
    setUp.name = "output buffer cannot be had";
    setUp.chunkSamples = kChunkSamples;
    setUp.outputSize = 0xFFFFFFFFu;
    points.push_back(setUp);
    setUp.name = "output file cannot be created";
    setUp.outputSize = kOutputSize;
    setUp.missingFolder = true;
    setUp.initResult = 3;
    points.push_back(setUp);

    for (int i = 0; i < 6; ++i) {
        FaultPoint point =
            encoderFailure(named("intake beEncodeChunk gives " + std::to_string(failures[i])),
                           Phase::Intake, kFakeEncodeChunk, failures[i]);
        point.box = texts[i];
        point.closeResult = 0; // the pending chunk is encoded at close
        points.push_back(point);
    }
    FaultPoint chunkWrite{"intake write of a chunk's output", Phase::Intake};
    chunkWrite.diskFull = true;
    chunkWrite.writeResult = 4;
    points.push_back(chunkWrite);

    for (int i = 0; i < 6; ++i) {
        // The final chunk is the second beEncodeChunk: the first succeeds.
        FaultPoint point =
            encoderFailure(named("final beEncodeChunk gives " + std::to_string(failures[i])),
                           Phase::Close, kFakeEncodeChunk, failures[i]);
        points.push_back(point);
    }
    for (int i = 0; i < 6; ++i)
        points.push_back(
            encoderFailure(named("beDeinitStream gives " + std::to_string(failures[i])),
                           Phase::Close, kFakeDeinitStream, failures[i]));
    for (int i = 0; i < 6; ++i)
        points.push_back(encoderFailure(named("beCloseStream gives " + std::to_string(failures[i])),
                                        Phase::Close, kFakeCloseStream, failures[i]));

    // On a full disk, with less than a chunk written, so that the intake
    // writes nothing and the close's writes meet the disk in turn.
    FaultPoint disk{"", Phase::Close};
    disk.diskFull = true;
    disk.calls = "IEDC";
    disk.name = "write of the final chunk's output";
    disk.framesWritten = 4000; // 16000 bytes: fails at once
    points.push_back(disk);
    disk.name = "write of the flush's output";
    disk.framesWritten = 0;
    disk.calls = "IEDC";
    disk.flushBytes = 8192;
    points.push_back(disk);
    disk.name = "write of the tag";
    disk.framesWritten = 1000; // 4000 bytes wait in the buffer; the tag overflows it
    disk.flushBytes = 0;
    points.push_back(disk);
    disk.name = "flush and close of the file";
    disk.framesWritten = 50; // everything fits in the buffer until the close
    disk.flushBytes = 100;
    points.push_back(disk);
    return points;
}

const std::vector<FaultPoint>& allFaultPoints() {
    static const std::vector<FaultPoint> points = faultPoints();
    return points;
}

char callLetter(int32_t kind) {
    switch (kind) {
    case kFakeInitStream:
        return 'I';
    case kFakeEncodeChunk:
        return 'E';
    case kFakeDeinitStream:
        return 'D';
    case kFakeCloseStream:
        return 'C';
    default:
        return '?';
    }
}

class FaultMatrix : public ::testing::TestWithParam<size_t> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(plugIn.loaded()) << plugIn.error();
        ASSERT_EQ(1, plugIn.api().initPlugInDll());
        ASSERT_TRUE(PlugInUnderTest::fakeControl(fake));
        frames.resize(kChunkFrames + 4000);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<uint32_t>(i * 2654435761u);
    }
    void TearDown() override { plugIn.api().closePlugInDll(); }

    // One run with the point failing; checks everything that one run shows.
    void runOnce(const FaultPoint& point) {
        fake.reset();
        fake.setExactInitOutputs(point.chunkSamples, point.outputSize);
        std::vector<uint8_t> flush(point.flushBytes);
        for (size_t i = 0; i < flush.size(); ++i)
            flush[i] = static_cast<uint8_t>(0xF0 ^ i);
        fake.setFlushOutput(flush.data(), static_cast<uint32_t>(flush.size()));
        if (point.failingKind == kFakeEncodeChunk && point.phase == Phase::Close)
            fake.pushResult(kFakeEncodeChunk, 0);
        if (point.failingKind >= 0)
            fake.pushResult(point.failingKind, point.failingResult);

        const std::string path = point.diskFull        ? std::string("Z:\\dev\\full")
                                 : point.missingFolder ? folder.file("none\\out.mp3")
                                                       : folder.file("out.mp3");
        TrackTagInfo track{};
        track.recordSize = kTrackTagInfoSize;
        std::strcpy(track.title, "Fault");
        std::strcpy(track.genre, "Blues");
        StreamHandle slot = nullptr;
        MessageBoxCatcher catcher;
        ASSERT_EQ(point.initResult,
                  plugIn.api().initStream(path.c_str(), 0, kFormat, settings.key(), &track, &slot))
            << "set-up";
        if (point.initResult == 0) {
            EXPECT_EQ(point.writeResult,
                      plugIn.api().writeBuffer(&slot, point.framesWritten, frames.data()))
                << "intake";
            EXPECT_EQ(point.closeResult, plugIn.api().closeStream(&slot)) << "close";
        } else {
            EXPECT_EQ(nullptr, slot) << "a failed set-up stored a handle";
            EXPECT_FALSE(fileExists(path)) << "a failed set-up left " << path;
        }

        if (point.box == nullptr) {
            EXPECT_TRUE(catcher.boxes().empty()) << "unexpected box: " << catcher.boxes()[0].text;
        } else {
            ASSERT_EQ(1u, catcher.boxes().size()) << "message boxes";
            EXPECT_EQ(point.box, catcher.boxes()[0].text);
            EXPECT_EQ("Vantrel", catcher.boxes()[0].caption);
        }
        checkCallLog(point);
        if (point.initResult == 0 && !point.diskFull)
            checkFile(path);
    }

    void checkCallLog(const FaultPoint& point) {
        std::string letters;
        uint32_t initsOpened = 0;
        uint32_t closes = 0;
        for (uint32_t i = 0; i < fake.callCount(); ++i) {
            FakeCall call{};
            fake.getCall(i, &call);
            letters += callLetter(call.kind);
            initsOpened += call.kind == kFakeInitStream && call.result == 0;
            closes += call.kind == kFakeCloseStream;
        }
        EXPECT_EQ(point.calls, letters) << "the encoder calls";
        EXPECT_EQ(initsOpened, closes) << "each opened encoder stream is closed exactly once";
        EXPECT_EQ(0u, fake.openStreams()) << "encoder streams left open";
        EXPECT_EQ(0u, fake.contractViolations());
        if (point.phase == Phase::Intake && point.failingKind == kFakeEncodeChunk) {
            FakeCall final{};
            fake.getCall(2, &final);
            EXPECT_EQ(kChunkSamples, final.sampleCount)
                << "the pending chunk was not retried at close";
        }
    }

    // Everything the encoder produced, in order, then the tag: nothing lost.
    void checkFile(const std::string& path) {
        EXPECT_FALSE(fileHeldOpen(path)) << "the file is still open";
        std::vector<uint8_t> expected;
        for (uint32_t i = 0; i < fake.callCount(); ++i) {
            FakeCall call{};
            fake.getCall(i, &call);
            if (call.result != 0 || call.bytesWritten == 0)
                continue;
            if (call.kind == kFakeEncodeChunk) {
                std::vector<int16_t> samples(call.sampleCount);
                fake.getCallSamples(i, samples.data(), call.sampleCount);
                const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
                expected.insert(expected.end(), bytes, bytes + call.bytesWritten);
            } else if (call.kind == kFakeDeinitStream) {
                for (uint32_t b = 0; b < call.bytesWritten; ++b)
                    expected.push_back(static_cast<uint8_t>(0xF0 ^ b));
            }
        }
        const std::vector<uint8_t> actual = readFileBytes(path);
        ASSERT_EQ(expected.size() + 128, actual.size()) << "file size";
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), actual.begin()))
            << "the encoder's output is not on disk as produced";
        EXPECT_EQ(0, std::memcmp(&actual[expected.size()], "TAGFault", 8)) << "the tag";
        EXPECT_EQ(0, actual.back()) << "genre byte of Blues";
    }

    PlugInUnderTest plugIn{"complete"};
    FakeEncoderControl fake{};
    ScratchFolder folder;
    ScratchRegistryKey settings;
    std::vector<uint32_t> frames;
};

TEST_P(FaultMatrix, FailsAloneAndLeavesNothing) {
    const FaultPoint& point = allFaultPoints()[GetParam()];
    SCOPED_TRACE(point.name);
    runOnce(point);
    if (HasFailure())
        return;
    // Repeating the run leaves the process as it was: no handle, no buffer.
    const ProcessFigures before = measureProcessFigures();
    for (uint32_t i = 0; i < kRepeats && !HasFailure(); ++i)
        runOnce(point);
    const ProcessFigures after = measureProcessFigures();
    EXPECT_EQ(before.openHandles, after.openHandles)
        << describe(before) << " -> " << describe(after);
    EXPECT_LE(after.privateBytes, before.privateBytes + kLeakSlack)
        << describe(before) << " -> " << describe(after);
}

std::string pointName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name;
    for (const char* c = allFaultPoints()[info.param].name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : *c == '-' ? 'm' : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPoint, FaultMatrix,
                         ::testing::Range<size_t>(0, allFaultPoints().size()), pointName);

} // namespace
