// Every call-out of a stream's set-up, intake and close made to fail, counted
// as SQLite's fault simulation counts them: the encoder double numbers the
// plug-in's call-outs (its encoder calls, and through patched imports its
// allocations and its file calls) and fails the n-th, n rising from 1 until a
// run has no n-th call-out; each n once as a one-off failure and once as a
// persistent one (the n-th and every later call-out fail). Each run checks
// the results, the message box, the double's call log (each opened encoder
// stream closed exactly once), the file on disk, and that repeating the run
// leaves no handle and no buffer behind.
//
// The conditions that are no failing call (chunk sizes the intake cannot
// take, a missing folder, a full disk) have a table of their own. Write
// failures there are real: Z:\dev\full under Wine takes small writes into
// the stdio buffer and fails its flush, and fails a write of a buffer's size
// or more at once. A file that cannot grow is not to be had here: a full
// tmpfs or RLIMIT_FSIZE makes Wine report the short write as complete.
#include "support/fake_call_log.h"
#include "support/import_patch.h"
#include "support/message_box_expectation.h"
#include "support/oracle.h"
#include "support/plugin_fixtures.h"
#include "support/process_figures.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFormat = 16; // 128 kbit/s stereo
// Large buffers, so that one left behind per run shows in the process's memory.
constexpr uint32_t kChunkSamples = 65536;
constexpr uint32_t kOutputSize = 2 * kChunkSamples + 16;
constexpr int32_t kChunkFrames = kChunkSamples / 2;
constexpr int32_t kFramesWritten = kChunkFrames + 1000; // one chunk and a remainder
constexpr uint32_t kFlushBytes = 100;
constexpr uint32_t kRepeats = 16;
constexpr uint64_t kLeakSlack = 1024 * 1024; // below one leaked pair of buffers per run

// The call-outs of one clean run, in order, by site: M an allocation, I E D C
// the encoder's beInitStream, beEncodeChunk, beDeinitStream and
// beCloseStream, O W F X the output file's fopen, fwrite, fflush and fclose.
// Set-up allocates the stream, opens the encoder stream, allocates the two
// buffers and opens the file; the intake encodes one chunk and writes it;
// the close encodes the rest and writes it, flushes the encoder and writes
// that, closes the encoder stream, writes the tag, flushes and closes the file.
constexpr char kSetUpCallOuts[] = "MIMMO";
constexpr char kIntakeCallOuts[] = "EW";
constexpr char kCloseCallOuts[] = "EWDWCWFX";
const std::string kCleanRun = std::string(kSetUpCallOuts) + kIntakeCallOuts + kCloseCallOuts;

// ---- the C runtime under the plug-in, failing on the double's count ----

const FakeEncoderControl* countingFake = nullptr;

struct RuntimeFunctions {
    void*(__cdecl* malloc)(size_t);
    FILE*(__cdecl* fopen)(const char*, const char*);
    size_t(__cdecl* fwrite)(const void*, size_t, size_t, FILE*);
    int(__cdecl* fflush)(FILE*);
    int(__cdecl* fclose)(FILE*);
} original;

bool callOutFails(char site) {
    return countingFake != nullptr && countingFake->callOut(site) != 0;
}

void* __cdecl countedMalloc(size_t size) {
    return callOutFails('M') ? nullptr : original.malloc(size);
}
FILE* __cdecl countedFopen(const char* name, const char* mode) {
    return callOutFails('O') ? nullptr : original.fopen(name, mode);
}
size_t __cdecl countedFwrite(const void* data, size_t size, size_t count, FILE* file) {
    return callOutFails('W') ? 0 : original.fwrite(data, size, count, file);
}
int __cdecl countedFflush(FILE* file) {
    return callOutFails('F') ? EOF : original.fflush(file);
}
int __cdecl countedFclose(FILE* file) {
    // A failed close still lets the stream go, as the platform's does.
    const int result = original.fclose(file);
    return callOutFails('X') ? EOF : result;
}

template <typename Fn> void* asAddress(Fn function) {
    return reinterpret_cast<void*>(function);
}

// The plug-in's imports of the five runtime functions, pointed at the
// counting ones for as long as this lives.
class CountedRuntime {
  public:
    explicit CountedRuntime(const FakeEncoderControl& fake)
        : module_(GetModuleHandleA("Vantrel.dll")),
          malloc_(module_, "msvcrt.dll", "malloc", asAddress(countedMalloc)),
          fopen_(module_, "msvcrt.dll", "fopen", asAddress(countedFopen)),
          fwrite_(module_, "msvcrt.dll", "fwrite", asAddress(countedFwrite)),
          fflush_(module_, "msvcrt.dll", "fflush", asAddress(countedFflush)),
          fclose_(module_, "msvcrt.dll", "fclose", asAddress(countedFclose)) {
        original.malloc = reinterpret_cast<decltype(original.malloc)>(malloc_.original());
        original.fopen = reinterpret_cast<decltype(original.fopen)>(fopen_.original());
        original.fwrite = reinterpret_cast<decltype(original.fwrite)>(fwrite_.original());
        original.fflush = reinterpret_cast<decltype(original.fflush)>(fflush_.original());
        original.fclose = reinterpret_cast<decltype(original.fclose)>(fclose_.original());
        countingFake = &fake;
    }
    ~CountedRuntime() { countingFake = nullptr; }
    CountedRuntime(const CountedRuntime&) = delete;
    CountedRuntime& operator=(const CountedRuntime&) = delete;

    bool installed() const {
        return malloc_.installed() && fopen_.installed() && fwrite_.installed() &&
               fflush_.installed() && fclose_.installed();
    }

  private:
    HMODULE module_;
    ImportPatch malloc_, fopen_, fwrite_, fflush_, fclose_;
};

// ---- one stream ----

struct Outcome {
    int32_t init = -1;
    int32_t write = -1; // -1: not reached
    int32_t close = -1;
    std::string box;   // the one message box's text, "" for none
    std::string calls; // the encoder calls as letters
};

struct Conditions {
    uint32_t chunkSamples = kChunkSamples; // what beInitStream reports
    uint32_t outputSize = kOutputSize;
    bool diskFull = false;
    bool missingFolder = false;
    int32_t framesWritten = kFramesWritten;
    uint32_t flushBytes = kFlushBytes;
};

std::vector<uint8_t> flushBytes(uint32_t count) {
    std::vector<uint8_t> flush(count);
    for (size_t i = 0; i < flush.size(); ++i)
        flush[i] = static_cast<uint8_t>(0xF0 ^ i);
    return flush;
}

class FaultMatrix : public PlugInWithFakeTest {
  protected:
    void SetUp() override {
        PlugInWithFakeTest::SetUp();
        if (HasFatalFailure())
            return;
        runtime = std::make_unique<CountedRuntime>(fake);
        ASSERT_TRUE(runtime->installed()) << "the plug-in's runtime imports were not found";
        frames.resize(kChunkFrames + 4000);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<uint32_t>(i * 2654435761u);
    }
    void TearDown() override {
        runtime.reset();
        PlugInWithFakeTest::TearDown();
    }

    std::string outputPath(const Conditions& conditions) const {
        return conditions.diskFull        ? std::string("Z:\\dev\\full")
               : conditions.missingFolder ? folder.file("none\\out.mp3")
                                          : folder.file("out.mp3");
    }

    // One stream through set-up, intake and close; checks what holds for
    // every run, whatever failed: a failed set-up leaves no handle and no
    // file, every opened encoder stream is closed exactly once, the double's
    // contract is kept, and the file is not left open.
    Outcome runStream(const Conditions& conditions, uint32_t failAt = 0, bool persistent = false,
                      int32_t failure = 0) {
        fake.reset();
        fake.setExactInitOutputs(conditions.chunkSamples, conditions.outputSize);
        const std::vector<uint8_t> flush = flushBytes(conditions.flushBytes);
        fake.setFlushOutput(flush.data(), static_cast<uint32_t>(flush.size()));
        fake.setFaultPlan(failAt, persistent ? 1 : 0, failure);

        const std::string path = outputPath(conditions);
        if (!conditions.diskFull)
            DeleteFileA(path.c_str()); // the last run's file
        TrackTagInfo track{};
        track.recordSize = kTrackTagInfoSize;
        std::strcpy(track.title, "Fault");
        std::strcpy(track.genre, "Blues");
        StreamHandle slot = nullptr;
        MessageBoxCatcher catcher;
        Outcome outcome;
        outcome.init = api().initStream(path.c_str(), 0, kFormat, settings.key(), &track, &slot);
        if (outcome.init == 0) {
            outcome.write = api().writeBuffer(&slot, conditions.framesWritten, frames.data());
            outcome.close = api().closeStream(&slot);
        } else {
            EXPECT_EQ(nullptr, slot) << "a failed set-up stored a handle";
            EXPECT_FALSE(fileExists(path)) << "a failed set-up left " << path;
        }
        fake.setFaultPlan(0, 0, 0);

        EXPECT_LE(catcher.boxes().size(), 1u) << "message boxes";
        if (!catcher.boxes().empty()) {
            outcome.box = catcher.boxes()[0].text;
            EXPECT_TRUE(isPlugInMessage(catcher.boxes()[0], outcome.box));
        }
        outcome.calls = loggedCallLetters(fake);
        size_t opened = 0, closed = 0;
        for (const FakeCall& call : loggedCalls(fake)) {
            opened += call.kind == kFakeInitStream && call.result == 0;
            closed += call.kind == kFakeCloseStream;
        }
        EXPECT_EQ(opened, closed) << "each opened encoder stream is closed exactly once";
        EXPECT_EQ(0u, fake.openStreams()) << "encoder streams left open";
        EXPECT_EQ(0u, fake.contractViolations());
        if (outcome.init == 0 && !conditions.diskFull) {
            EXPECT_FALSE(fileHeldOpen(path)) << "the file is still open";
        }
        return outcome;
    }

    // The file a successful close leaves: the first `taken` frames as the
    // echoing double encoded them, its flush, then the tag.
    void expectCompleteFile(const Conditions& conditions, int32_t taken) {
        const auto* pcm = reinterpret_cast<const uint8_t*>(frames.data());
        std::vector<uint8_t> expected(pcm, pcm + 4 * static_cast<size_t>(taken));
        const std::vector<uint8_t> flush = flushBytes(conditions.flushBytes);
        expected.insert(expected.end(), flush.begin(), flush.end());
        const std::vector<uint8_t> tag = oracle::id3v1Tag("Fault", "", "", 0);
        expected.insert(expected.end(), tag.begin(), tag.end());
        const std::vector<uint8_t> actual = readFileBytes(outputPath(conditions));
        ASSERT_EQ(expected.size(), actual.size()) << "file size";
        EXPECT_TRUE(expected == actual)
            << "the file is not everything the encoder produced, in order, and the tag";
    }

    // Runs the stream again kRepeats times: the process keeps no handle and
    // no buffer of theirs.
    template <typename Run> void expectNothingLeftBehind(Run run) {
        const ProcessFigures before = measureProcessFigures();
        for (uint32_t i = 0; i < kRepeats && !HasFailure(); ++i)
            run();
        const ProcessFigures after = measureProcessFigures();
        EXPECT_EQ(before.openHandles, after.openHandles)
            << describe(before) << " -> " << describe(after);
        EXPECT_LE(after.privateBytes, before.privateBytes + kLeakSlack)
            << describe(before) << " -> " << describe(after);
    }

    std::unique_ptr<CountedRuntime> runtime;
    ScratchFolder folder;
    ScratchRegistryKey settings;
    std::vector<uint32_t> frames;
};

std::string callOutSites(const FakeEncoderControl& fake) {
    std::string sites;
    for (uint32_t i = 0; i < fake.callOutCount(); ++i) {
        int32_t site = 0, failed = 0;
        fake.getCallOut(i, &site, &failed);
        sites += static_cast<char>(site);
    }
    return sites;
}

uint32_t failedCallOuts(const FakeEncoderControl& fake) {
    uint32_t failed = 0;
    for (uint32_t i = 0; i < fake.callOutCount(); ++i) {
        int32_t site = 0, didFail = 0;
        fake.getCallOut(i, &site, &didFail);
        failed += didFail != 0;
    }
    return failed;
}

// What a stream must answer when call-out `at` (from 0, in kCleanRun) fails
// with `failure`, alone or from then on.
Outcome expectedOutcome(size_t at, bool persistent, int32_t failure) {
    const size_t setUpEnd = sizeof kSetUpCallOuts - 1;
    const size_t intakeEnd = setUpEnd + sizeof kIntakeCallOuts - 1;
    const char site = kCleanRun[at];
    Outcome expected;
    if (at < setUpEnd) {
        // Set-up stops at the failure and releases what it had: the encoder
        // stream, if it was opened.
        expected.init = site == 'O' ? 3 : site == 'I' && (failure == 1 || failure == 2) ? 2 : 1;
        expected.calls = at == 0 ? "" : site == 'I' ? "I" : "IC";
        return expected;
    }
    expected.init = 0;
    if (at < intakeEnd) {
        // The chunk stays pending and the close encodes it again; a one-off
        // failure leaves the close nothing to fail.
        expected.write = 4;
        expected.box = site == 'E' ? oracle::encoderFailureText(failure) : "";
        expected.close = persistent ? 4 : 0;
        expected.calls = persistent ? "IEEC" : "IEEDC";
        return expected;
    }
    // A refused final chunk skips the encoder's flush; every other step runs.
    expected.write = 0;
    expected.close = 4;
    expected.calls = at == intakeEnd ? "IEEC" : "IEEDC";
    return expected;
}

void expectOutcome(const Outcome& expected, const Outcome& actual) {
    EXPECT_EQ(expected.init, actual.init) << "set-up";
    EXPECT_EQ(expected.write, actual.write) << "intake";
    EXPECT_EQ(expected.close, actual.close) << "close";
    EXPECT_EQ(expected.box, actual.box) << "message box";
    EXPECT_EQ(expected.calls, actual.calls) << "the encoder calls";
}

TEST_F(FaultMatrix, ACleanRunMakesTheseCallOutsInThisOrder) {
    const Conditions clean;
    const Outcome outcome = runStream(clean);
    expectOutcome(Outcome{0, 0, 0, "", "IEEDC"}, outcome);
    EXPECT_EQ(kCleanRun, callOutSites(fake));
    expectCompleteFile(clean, kFramesWritten);
}

TEST_F(FaultMatrix, EveryCallOutFailingOnceAndFromThenOn) {
    const Conditions clean;
    // 5 is the engine's failure; 1 and 2 are the format refusals set-up tells
    // apart, -1 a code of no known kind. The leak check runs with the first.
    for (const int32_t failure : {5, 1, 2, -1}) {
        for (const bool persistent : {false, true}) {
            uint32_t failAt = 1;
            for (;; ++failAt) {
                SCOPED_TRACE(std::string(persistent ? "persistent" : "one-off") +
                             " failure of call-out " + std::to_string(failAt) + " with result " +
                             std::to_string(failure));
                const Outcome outcome = runStream(clean, failAt, persistent, failure);
                if (failedCallOuts(fake) == 0) {
                    // Past the last call-out: the clean run, complete.
                    expectOutcome(Outcome{0, 0, 0, "", "IEEDC"}, outcome);
                    expectCompleteFile(clean, kFramesWritten);
                    break;
                }
                ASSERT_LE(failAt, kCleanRun.size()) << "a call-out beyond the clean run's";
                SCOPED_TRACE(std::string("the ") + kCleanRun[failAt - 1] + " call-out");
                expectOutcome(expectedOutcome(failAt - 1, persistent, failure), outcome);
                EXPECT_FALSE(outcome.init == 0 && outcome.write == 0 && outcome.close == 0)
                    << "a failure reported as success";
                if (outcome.close == 0)
                    expectCompleteFile(clean, kChunkFrames); // the intake stopped at its failure
                if (failure == 5 && !HasFailure())
                    expectNothingLeftBehind([&] { runStream(clean, failAt, persistent, failure); });
                if (HasFatalFailure())
                    return;
            }
            EXPECT_EQ(kCleanRun.size() + 1, failAt) << "points counted";
        }
    }
}

struct ConditionCase {
    const char* name;
    Conditions conditions;
    Outcome expected;
};

std::vector<ConditionCase> conditionCases() {
    std::vector<ConditionCase> cases;
    const Outcome refused{1, -1, -1, "", "IC"};
    Conditions sizes;
    sizes.chunkSamples = 0;
    cases.push_back({"chunk size 0", sizes, refused});
    sizes.chunkSamples = 2305;
    cases.push_back({"odd chunk size for stereo", sizes, refused});
    sizes.chunkSamples = 0x7FFFFFFE;
    cases.push_back({"sample buffer cannot be had", sizes, refused});
    sizes.chunkSamples = 0x80000000u;
    cases.push_back({"sample buffer size wraps in 32 bits", sizes, refused});
    sizes.chunkSamples = kChunkSamples;
    sizes.outputSize = 0xFFFFFFFFu;
    cases.push_back({"output buffer cannot be had", sizes, refused});
    Conditions missing;
    missing.missingFolder = true;
    cases.push_back({"output file cannot be created", missing, Outcome{3, -1, -1, "", "IC"}});

    // On a full disk, so that the intake writes nothing (or fails its write
    // of a whole chunk) and the close's writes meet the disk in turn.
    Conditions disk;
    disk.diskFull = true;
    cases.push_back({"intake write of a chunk's output", disk, Outcome{0, 4, 4, "", "IEEDC"}});
    disk.framesWritten = 4000; // 16000 bytes: fails at once
    cases.push_back({"write of the final chunk's output", disk, Outcome{0, 0, 4, "", "IEDC"}});
    disk.framesWritten = 0;
    disk.flushBytes = 8192;
    cases.push_back({"write of the flush's output", disk, Outcome{0, 0, 4, "", "IEDC"}});
    disk.framesWritten = 1000; // 4000 bytes wait in the buffer; the tag overflows it
    disk.flushBytes = 0;
    cases.push_back({"write of the tag", disk, Outcome{0, 0, 4, "", "IEDC"}});
    disk.framesWritten = 50; // everything fits in the buffer until the close
    disk.flushBytes = 100;
    cases.push_back({"flush and close of the file", disk, Outcome{0, 0, 4, "", "IEDC"}});
    return cases;
}

TEST_F(FaultMatrix, ConditionsThatAreNoFailingCall) {
    for (const ConditionCase& test : conditionCases()) {
        SCOPED_TRACE(test.name);
        expectOutcome(test.expected, runStream(test.conditions));
        if (!HasFailure())
            expectNothingLeftBehind([&] { runStream(test.conditions); });
        if (HasFatalFailure())
            return;
    }
}

} // namespace
