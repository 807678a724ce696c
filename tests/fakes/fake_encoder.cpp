// BLADEENC.DLL test double: records every call with its arguments and answers
// with scripted results. Built once complete and once without each entry point
// (FAKE_WITHOUT_<name>), each copy in a folder of its own.
#include "fakes/fake_encoder_control.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <deque>
#include <vector>

namespace {

// Bounds on what the double keeps, so that it holds runs of any length in a
// 32-bit process: past them calls go unlogged and samples unrecorded.
constexpr size_t kMaxLoggedCalls = 1 << 18;      // 6.7 hours of stereo chunks
constexpr size_t kMaxRecordedSamples = 32 << 20; // 64 MB
// Cannot be mistaken for a real offset, as the sample log stops at 32 << 20 entries.
constexpr uint32_t kSamplesNotRecorded = 0xFFFFFFFFu;

// A test that must catch a host's worker in the middle of a file, from
// outside the worker's process where the control exports do not reach, has
// every chunk take this long: VANTREL_FAKE_ENCODER_MS_PER_CHUNK in the
// environment the process started with (0 when not set).
DWORD paceFromEnvironment() {
    char text[16] = "";
    const DWORD length =
        GetEnvironmentVariableA("VANTREL_FAKE_ENCODER_MS_PER_CHUNK", text, sizeof text);
    // When the text does not fit, Windows returns the size it needs, which is at least sizeof
    // text, so a value of 16 characters or more counts as not set. Text that is not a number gives
    // 0 through strtoul.
    return length > 0 && length < sizeof text ? static_cast<DWORD>(std::strtoul(text, nullptr, 10))
                                              : 0;
}

struct CallOut {
    int32_t site;
    bool failed;
};

// outputSize is what beInitStream reported to the caller; produce() holds later output to it.
struct OpenStream {
    uint32_t handle;
    uint32_t outputSize;
};

// Everything a test can set or read back lives here, with its default as the initialiser, so that
// fake_Reset restores it all with one assignment.
struct FakeState {
    uint32_t samplesPerChunk = 0;
    uint32_t outputSize = 0;
    bool exactInitOutputs = false; // report the two sizes as set, 0 included
    // Starts at 1, so that the 0 logged for a failed beInitStream matches no stream.
    uint32_t nextHandle = 1;
    int32_t encodePolicy = kFakeEchoSamples;
    uint32_t fixedBytes = 0;
    std::vector<uint8_t> flushOutput;
    EncoderVersion version{};
    bool recordSamples = true;
    bool logCalls = true;
    FakeCall unlogged{}; // where record() writes while logCalls is off
    std::deque<int32_t> results[kFakeCallKinds];
    std::vector<FakeCall> calls;
    std::vector<int16_t> samples;
    std::vector<OpenStream> open;
    uint32_t violations = 0;
    uint32_t failAt = 0;
    bool failPersistently = false;
    int32_t faultResult = 0;
    uint32_t callOutsMade = 0;
    std::vector<CallOut> callOuts; // kept while calls are logged
    // Read again at each reset, since a reset builds a new FakeState.
    DWORD msPerChunk = paceFromEnvironment();
};

// Each loaded copy of the DLL has its own state, so copies from different folders share no log and
// no scripts.
FakeState& state() {
    static FakeState fake;
    return fake;
}

EncoderVersion defaultVersion() {
    EncoderVersion version{};
    version.dllMajorVersion = 1;
    version.dllMinorVersion = 0;
    version.engineMajorVersion = 0;
    version.engineMinorVersion = 94;
    version.releaseDay = 1;
    version.releaseMonth = 12;
    version.releaseYear = 2000;
    std::strcpy(version.homepage, "https://fake.invalid/encoder");
    return version;
}

// Numbers the call-out and decides whether the plan fails it. With failAt 3, only number 3 fails;
// with persistent as well, 3, 4, 5 and so on do. The number goes up even while logging is off, so
// a plan hits the same call-out either way.
bool callOutFails(int32_t site) {
    FakeState& fake = state();
    const uint32_t number = ++fake.callOutsMade;
    const bool fails = fake.failAt != 0 &&
                       (number == fake.failAt || (fake.failPersistently && number > fake.failAt));
    if (fake.logCalls)
        fake.callOuts.push_back(CallOut{site, fails});
    return fails;
}

// The result of a call of this kind: a planned fault, else the next scripted one.
int32_t nextResult(int32_t kind) {
    // Indexed by FakeCallKind. 'V' only fills its place: beVersion has no result and does not come
    // through here, so it takes no call-out number.
    static const char kSites[kFakeCallKinds + 1] = "IEDCV";
    // A planned fault leaves the queue alone; the scripted result waits for the next call of this
    // kind.
    if (callOutFails(kSites[kind]))
        return state().faultResult;
    auto& queue = state().results[kind];
    if (queue.empty())
        return 0;
    const int32_t result = queue.front();
    queue.pop_front();
    return result;
}

// Logs the call and returns its entry for the caller to complete. When the call is not to be
// logged, the shared unlogged entry is returned instead, so that callers can write to it without a
// check. The reference holds only until the next call is logged, because the vector may then move.
FakeCall& record(int32_t kind, int32_t result, uint32_t handle) {
    if (!state().logCalls || state().calls.size() >= kMaxLoggedCalls)
        return state().unlogged;
    FakeCall call{};
    call.kind = kind;
    call.result = result;
    call.handle = handle;
    // The offset is the present end of the sample log, so beEncodeChunk must call record() before
    // it appends its samples.
    call.samplesOffset = static_cast<uint32_t>(state().samples.size());
    state().calls.push_back(call);
    return state().calls.back();
}

// The pointer goes stale once a stream is opened or closed, as both change the vector.
OpenStream* findOpen(uint32_t handle) {
    for (OpenStream& stream : state().open)
        if (stream.handle == handle)
            return &stream;
    return nullptr;
}

// Copies bytes into the caller's area, never past the size the stream reported.
uint32_t produce(uint32_t handle, uint8_t* output, const uint8_t* bytes, uint32_t count) {
    const OpenStream* stream = findOpen(handle);
    const uint32_t limit = stream ? stream->outputSize : 0;
    // A stream that reported 4608 bytes and is given 5000 gets 4608, and one violation is counted.
    // For an unknown handle the limit is 0.
    if (count > limit) {
        ++state().violations;
        count = limit;
    }
    // An empty flushOutput may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (count > 0)
        std::memcpy(output, bytes, count);
    return count;
}

} // namespace

extern "C" {

// ---- the library's entry points ----

#ifndef FAKE_WITHOUT_beInitStream
__declspec(dllexport) int32_t VANTREL_CALL
    beInitStream(const EncoderConfig* config, uint32_t* samplesPerChunk, uint32_t* outputSize,
                 EncoderStreamHandle* stream) {
    FakeState& fake = state();
    // Turned away before nextResult(), so such a call takes no call-out number, uses up no
    // scripted result and is not logged.
    if (config == nullptr || samplesPerChunk == nullptr || outputSize == nullptr ||
        stream == nullptr) {
        ++fake.violations;
        return kEncoderInvalidFormatParameters;
    }
    const int32_t result = nextResult(kFakeInitStream);
    // Only a successful open uses up a handle.
    const uint32_t handle = result == 0 ? fake.nextHandle++ : 0;
    FakeCall& call = record(kFakeInitStream, result, handle);
    // Copied before the result is looked at, so the log shows the settings of a refused stream
    // too.
    call.config = *config;
    if (result != 0)
        return result;
    // Chunk sizes count the samples of all channels: by default 1152 for mono and 2304 for stereo,
    // with output areas of 2304 and 4608 bytes. That is just enough to echo a full chunk at 2
    // bytes a sample.
    const uint32_t channels = config->mode == kModeMono ? 1 : 2;
    if (fake.exactInitOutputs) {
        *samplesPerChunk = fake.samplesPerChunk;
        *outputSize = fake.outputSize;
    } else {
        *samplesPerChunk = fake.samplesPerChunk ? fake.samplesPerChunk : 1152 * channels;
        *outputSize = fake.outputSize ? fake.outputSize : 2 * *samplesPerChunk;
    }
    *stream = handle;
    fake.open.push_back(OpenStream{handle, *outputSize});
    return 0;
}
#endif

#ifndef FAKE_WITHOUT_beEncodeChunk
__declspec(dllexport) int32_t VANTREL_CALL
    beEncodeChunk(EncoderStreamHandle stream, uint32_t sampleCount, const int16_t* samples,
                  uint8_t* output, uint32_t* bytesWritten) {
    FakeState& fake = state();
    if (fake.msPerChunk > 0)
        Sleep(fake.msPerChunk);
    int32_t result = nextResult(kFakeEncodeChunk);
    // A fault or a scripted error comes first; the handle is checked only when the call would
    // otherwise succeed.
    if (result == 0 && findOpen(stream) == nullptr)
        result = kEncoderInvalidHandle;
    if ((sampleCount > 0 && samples == nullptr) || output == nullptr || bytesWritten == nullptr)
        ++fake.violations;
    // This entry is filled in down to the end of the function, which is sound because nothing else
    // is logged in between.
    FakeCall& call = record(kFakeEncodeChunk, result, stream);
    call.sampleCount = sampleCount;
    call.samples = samples;
    call.output = output;
    // A chunk is kept whole or not at all. Samples are kept for calls that fail as well, since
    // this comes before the result is returned.
    if (fake.recordSamples && samples != nullptr &&
        fake.samples.size() + sampleCount <= kMaxRecordedSamples)
        fake.samples.insert(fake.samples.end(), samples, samples + sampleCount);
    else
        call.samplesOffset = kSamplesNotRecorded;
    if (result != 0 || output == nullptr || bytesWritten == nullptr)
        return result;

    // Stays 0 under kFakeNoOutput, which neither branch below handles.
    uint32_t written = 0;
    if (fake.encodePolicy == kFakeEchoSamples) {
        written =
            produce(stream, output, reinterpret_cast<const uint8_t*>(samples), sampleCount * 2);
    } else if (fake.encodePolicy == kFakeFixedBytes) {
        // With fixedBytes 300 the pattern runs 0 to 255 and then 0 to 43. It is built in full even
        // when produce() will cut it to the stream's output size.
        std::vector<uint8_t> pattern(fake.fixedBytes);
        for (uint32_t i = 0; i < fake.fixedBytes; ++i)
            pattern[i] = static_cast<uint8_t>(i);
        written = produce(stream, output, pattern.data(), fake.fixedBytes);
    }
    *bytesWritten = written;
    call.bytesWritten = written;
    return 0;
}
#endif

#ifndef FAKE_WITHOUT_beDeinitStream
__declspec(dllexport) int32_t VANTREL_CALL
    beDeinitStream(EncoderStreamHandle stream, uint8_t* output, uint32_t* bytesWritten) {
    FakeState& fake = state();
    int32_t result = nextResult(kFakeDeinitStream);
    // A flush leaves the stream in the open list; only beCloseStream takes it out.
    if (result == 0 && findOpen(stream) == nullptr)
        result = kEncoderInvalidHandle;
    if (output == nullptr || bytesWritten == nullptr)
        ++fake.violations;
    FakeCall& call = record(kFakeDeinitStream, result, stream);
    call.output = output;
    if (result != 0 || output == nullptr || bytesWritten == nullptr)
        return result;
    *bytesWritten = produce(stream, output, fake.flushOutput.data(),
                            static_cast<uint32_t>(fake.flushOutput.size()));
    call.bytesWritten = *bytesWritten;
    return 0;
}
#endif

#ifndef FAKE_WITHOUT_beCloseStream
__declspec(dllexport) int32_t VANTREL_CALL beCloseStream(EncoderStreamHandle stream) {
    FakeState& fake = state();
    int32_t result = nextResult(kFakeCloseStream);
    OpenStream* open = findOpen(stream);
    if (open == nullptr) {
        // An unknown handle never succeeds: a scripted error is kept, and a 0 becomes
        // kEncoderInvalidHandle.
        result = result ? result : kEncoderInvalidHandle;
    } else {
        // The stream is released whatever the scripted result says.
        fake.open.erase(fake.open.begin() + (open - fake.open.data()));
    }
    record(kFakeCloseStream, result, stream);
    return result;
}
#endif

#ifndef FAKE_WITHOUT_beVersion
__declspec(dllexport) void VANTREL_CALL beVersion(EncoderVersion* version) {
    // Logged like the other calls, but no fault plan or script applies to it.
    record(kFakeVersion, 0, 0);
    if (version != nullptr)
        *version = state().version;
    else
        ++state().violations;
}
#endif

// ---- the control interface ----

__declspec(dllexport) void VANTREL_CALL
    fake_SetFaultPlan(uint32_t failAt, int32_t persistent, int32_t result) {
    // The plan is compared with the count since the last reset, which is not set back here. After
    // 10 call-outs, failAt 11 fails the next one, while failAt 5 fails nothing more unless
    // persistent is set.
    state().failAt = failAt;
    state().failPersistently = persistent != 0;
    state().faultResult = result;
}

// Shares its numbering with the encoder calls, so one plan can step through both in the order they
// happen.
__declspec(dllexport) int32_t VANTREL_CALL fake_CallOut(int32_t site) {
    return callOutFails(site) ? 1 : 0;
}

__declspec(dllexport) uint32_t VANTREL_CALL fake_CallOutCount() {
    return state().callOutsMade;
}

__declspec(dllexport) int32_t VANTREL_CALL
    fake_GetCallOut(uint32_t index, int32_t* site, int32_t* failed) {
    // Call-outs made while logging was off are counted but not listed, so the list can be shorter
    // than fake_CallOutCount() says.
    if (index >= state().callOuts.size())
        return 0;
    *site = state().callOuts[index].site;
    *failed = state().callOuts[index].failed ? 1 : 0;
    return 1;
}

__declspec(dllexport) void VANTREL_CALL fake_Reset() {
    // This also forgets open streams and starts handles at 1 again, so a handle from before the
    // reset may later name a different stream.
    state() = FakeState{};
    state().version = defaultVersion();
}

__declspec(dllexport) void VANTREL_CALL
    fake_SetInitOutputs(uint32_t samplesPerChunk, uint32_t outputSize) {
    state().samplesPerChunk = samplesPerChunk;
    state().outputSize = outputSize;
    // The two size setters overwrite each other; the later one decides whether 0 means the default
    // or a real 0.
    state().exactInitOutputs = false;
}

__declspec(dllexport) void VANTREL_CALL
    fake_SetExactInitOutputs(uint32_t samplesPerChunk, uint32_t outputSize) {
    state().samplesPerChunk = samplesPerChunk;
    state().outputSize = outputSize;
    state().exactInitOutputs = true;
}

__declspec(dllexport) void VANTREL_CALL fake_PushResult(int32_t kind, int32_t result) {
    // A kind outside the enum is ignored, as it would index past the queues.
    if (kind >= 0 && kind < kFakeCallKinds)
        state().results[kind].push_back(result);
}

__declspec(dllexport) void VANTREL_CALL fake_SetEncodePolicy(int32_t policy, uint32_t fixedBytes) {
    state().encodePolicy = policy;
    state().fixedBytes = fixedBytes;
}

__declspec(dllexport) void VANTREL_CALL fake_SetFlushOutput(const uint8_t* bytes, uint32_t count) {
    // The bytes are copied, so the caller's buffer need not outlive the call. Their count is held
    // against the stream's output size only when beDeinitStream delivers them.
    state().flushOutput.assign(bytes, bytes + count);
}

__declspec(dllexport) void VANTREL_CALL fake_SetVersion(const EncoderVersion* version) {
    state().version = *version;
}

__declspec(dllexport) void VANTREL_CALL fake_SetRecordSamples(int32_t recordSamples) {
    state().recordSamples = recordSamples != 0;
}

__declspec(dllexport) void VANTREL_CALL fake_SetLogCalls(int32_t logCalls) {
    state().logCalls = logCalls != 0;
}

__declspec(dllexport) uint32_t VANTREL_CALL fake_CallCount() {
    return static_cast<uint32_t>(state().calls.size());
}

// The samples and output pointers in the copy are only the addresses that were passed, good for
// comparing; the memory behind them may be gone by now.
__declspec(dllexport) int32_t VANTREL_CALL fake_GetCall(uint32_t index, FakeCall* call) {
    if (index >= state().calls.size())
        return 0;
    *call = state().calls[index];
    return 1;
}

__declspec(dllexport) uint32_t VANTREL_CALL
    fake_GetCallSamples(uint32_t index, int16_t* samples, uint32_t capacity) {
    const FakeState& fake = state();
    if (index >= fake.calls.size() || fake.calls[index].kind != kFakeEncodeChunk ||
        fake.calls[index].samplesOffset == kSamplesNotRecorded)
        return 0;
    const FakeCall& call = fake.calls[index];
    // The full count is returned even when capacity is smaller: for 2304 samples and a capacity of
    // 100, 100 are copied and 2304 returned. A caller can thus ask with capacity 0 first and size
    // its buffer.
    const uint32_t count = call.sampleCount;
    for (uint32_t i = 0; i < count && i < capacity; ++i)
        samples[i] = fake.samples[call.samplesOffset + i];
    return count;
}

__declspec(dllexport) uint32_t VANTREL_CALL fake_OpenStreams() {
    return static_cast<uint32_t>(state().open.size());
}

__declspec(dllexport) uint32_t VANTREL_CALL fake_ContractViolations() {
    return state().violations;
}

} // extern "C"

// Every control export has the type its callers bind it with.
#define FAKE_CHECK_CONTROL_TYPE(name, Fn, member)                                                  \
    static_assert(std::is_same<decltype(&name), Fn>::value, #name " has its listed type");
// Expands to one static_assert per listed export, so a signature changed on one side only stops
// the build.
FAKE_ENCODER_CONTROL_EXPORTS(FAKE_CHECK_CONTROL_TYPE)
#undef FAKE_CHECK_CONTROL_TYPE

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // Runs before any export can be called, so each fresh load starts with the default version and
    // empty logs. Thread notices are ignored, or they would wipe the state in the middle of a
    // test.
    if (reason == DLL_PROCESS_ATTACH)
        fake_Reset();
    return TRUE;
}
