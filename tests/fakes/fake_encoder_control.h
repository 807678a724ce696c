// The control interface of the encoder test double (a BLADEENC.DLL of its
// own). Tests reach it in the very module the plug-in loaded, so the double's
// log and scripts are the ones the plug-in's calls meet.
#pragma once

#include "encoder/encoder_library.h"
#include "entry_point_lookup.h"

#include <windows.h>

#include <cstdint>

// The sites of the double's own call-outs: 'I', 'E', 'D', 'C' for the kinds below.
enum FakeCallKind : int32_t {
    kFakeInitStream = 0,
    kFakeEncodeChunk = 1,
    kFakeDeinitStream = 2,
    kFakeCloseStream = 3,
    kFakeVersion = 4,
    kFakeCallKinds = 5,
};

// What beEncodeChunk places in the output area.
enum FakeEncodePolicy : int32_t {
    kFakeEchoSamples = 0, // the input samples' bytes, little-endian (the default)
    kFakeFixedBytes = 1,  // a fixed count of bytes 0, 1, 2, ... (mod 256)
    kFakeNoOutput = 2,    // nothing: a byte count of 0
};

#pragma pack(push, 1)
struct FakeCall {
    int32_t kind;           // FakeCallKind
    int32_t result;         // what the double returned
    EncoderConfig config;   // beInitStream only
    uint32_t handle;        // the stream handle passed (or handed out by beInitStream)
    uint32_t sampleCount;   // beEncodeChunk only
    uint32_t bytesWritten;  // output bytes reported
    const void* samples;    // beEncodeChunk: the address passed
    const void* output;     // output area passed
    uint32_t samplesOffset; // index of this call's samples in the recorded sample log
};
#pragma pack(pop)

// Counted fault injection, in the manner of SQLite's fault simulation: every
// call-out of the plug-in (its own four encoder calls, and whatever else a
// test routes through fake_CallOut) is numbered from 1 since the last reset.
// The plan fails call-out failAt (0: none), and with persistent every one
// after it as well; an encoder call that fails returns result.
using FakeSetFaultPlanFn = void(VANTREL_CALL*)(uint32_t failAt, int32_t persistent, int32_t result);
// Counts one call-out at site (a letter the caller picks); 1 when it is to fail.
using FakeCallOutFn = int32_t(VANTREL_CALL*)(int32_t site);
using FakeCallOutCountFn = uint32_t(VANTREL_CALL*)();
// The site of call-out index (from 0) and whether it failed; 0 past the end.
using FakeGetCallOutFn = int32_t(VANTREL_CALL*)(uint32_t index, int32_t* site, int32_t* failed);

using FakeResetFn = void(VANTREL_CALL*)();
// samplesPerChunk 0 picks the default: 1152 frames' worth for the mode's
// channels. outputSize 0 picks twice samplesPerChunk (room for echoing).
using FakeSetInitOutputsFn = void(VANTREL_CALL*)(uint32_t samplesPerChunk, uint32_t outputSize);
// Reports exactly these two sizes, 0 and odd or impossible values included.
using FakeSetExactInitOutputsFn = void(VANTREL_CALL*)(uint32_t samplesPerChunk,
                                                      uint32_t outputSize);
// Queues results for one kind of call, consumed in order; an empty queue answers 0.
using FakePushResultFn = void(VANTREL_CALL*)(int32_t kind, int32_t result);
using FakeSetEncodePolicyFn = void(VANTREL_CALL*)(int32_t policy, uint32_t fixedBytes);
// The bytes each successful beDeinitStream places in the output area.
using FakeSetFlushOutputFn = void(VANTREL_CALL*)(const uint8_t* bytes, uint32_t count);
using FakeSetVersionFn = void(VANTREL_CALL*)(const EncoderVersion* version);
// Off: the samples of beEncodeChunk calls are not kept (long runs). Either
// way the double keeps at most 64 MB of samples and 262,144 calls; beyond
// those, calls go unlogged and their samples unrecorded, so that it holds a
// stream of any length.
using FakeSetRecordSamplesFn = void(VANTREL_CALL*)(int32_t record);
// Off: no call is logged (benchmarks: the double then costs next to nothing);
// scripted results still apply.
using FakeSetLogCallsFn = void(VANTREL_CALL*)(int32_t logCalls);
using FakeCallCountFn = uint32_t(VANTREL_CALL*)();
using FakeGetCallFn = int32_t(VANTREL_CALL*)(uint32_t index, FakeCall* call);
// Copies up to capacity recorded samples of call index; returns how many it
// had (0 for a call whose samples were not recorded).
using FakeGetCallSamplesFn = uint32_t(VANTREL_CALL*)(uint32_t index, int16_t* samples,
                                                     uint32_t capacity);
// Streams opened by a successful beInitStream and not yet closed.
using FakeOpenStreamsFn = uint32_t(VANTREL_CALL*)();
// Calls that wrote more than the output size or passed a null pointer.
using FakeContractViolationsFn = uint32_t(VANTREL_CALL*)();

// The control exports, written once: the double checks its definitions
// against this list and the tests bind from it.
// X(exported name, function type, member of FakeEncoderControl)
#define FAKE_ENCODER_CONTROL_EXPORTS(X)                                                            \
    X(fake_Reset, FakeResetFn, reset)                                                              \
    X(fake_SetInitOutputs, FakeSetInitOutputsFn, setInitOutputs)                                   \
    X(fake_SetExactInitOutputs, FakeSetExactInitOutputsFn, setExactInitOutputs)                    \
    X(fake_PushResult, FakePushResultFn, pushResult)                                               \
    X(fake_SetEncodePolicy, FakeSetEncodePolicyFn, setEncodePolicy)                                \
    X(fake_SetFlushOutput, FakeSetFlushOutputFn, setFlushOutput)                                   \
    X(fake_SetVersion, FakeSetVersionFn, setVersion)                                               \
    X(fake_SetRecordSamples, FakeSetRecordSamplesFn, setRecordSamples)                             \
    X(fake_SetLogCalls, FakeSetLogCallsFn, setLogCalls)                                            \
    X(fake_CallCount, FakeCallCountFn, callCount)                                                  \
    X(fake_GetCall, FakeGetCallFn, getCall)                                                        \
    X(fake_GetCallSamples, FakeGetCallSamplesFn, getCallSamples)                                   \
    X(fake_OpenStreams, FakeOpenStreamsFn, openStreams)                                            \
    X(fake_ContractViolations, FakeContractViolationsFn, contractViolations)                       \
    X(fake_SetFaultPlan, FakeSetFaultPlanFn, setFaultPlan)                                         \
    X(fake_CallOut, FakeCallOutFn, callOut)                                                        \
    X(fake_CallOutCount, FakeCallOutCountFn, callOutCount)                                         \
    X(fake_GetCallOut, FakeGetCallOutFn, getCallOut)

struct FakeEncoderControl {
#define FAKE_CONTROL_MEMBER(name, Fn, member) Fn member;
    FAKE_ENCODER_CONTROL_EXPORTS(FAKE_CONTROL_MEMBER)
#undef FAKE_CONTROL_MEMBER
};

// True when the module has every control export.
inline bool bindFakeEncoderControl(HMODULE fake, FakeEncoderControl& control) {
    bool complete = true;
#define FAKE_BIND_CONTROL(name, Fn, member)                                                        \
    complete = lookUpEntryPoint(fake, #name, control.member) && complete;
    FAKE_ENCODER_CONTROL_EXPORTS(FAKE_BIND_CONTROL)
#undef FAKE_BIND_CONTROL
    return complete;
}
