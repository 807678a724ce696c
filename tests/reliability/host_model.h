// A reference model of Vantrel.dll as a host sees it: the module's load
// states, every open stream with the samples it holds, the settings under the
// host's key, and the encoder test double's scripted answers. Given a host
// call it predicts the result, the message boxes, the encoder calls (with
// their samples) and the bytes each output file ends up with. It is written
// from the documented behaviour alone, so that it disagrees with the product
// wherever either is wrong.
#pragma once

#include "fakes/fake_encoder_control.h"
#include "plugin/host_interface.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

// ---- settings under the host's key ----

enum class SettingKind { Missing, Dword, StringZero, EmptyString, Qword, Binary };

struct SettingValue {
    SettingKind kind = SettingKind::Missing;
    uint32_t number = 0;         // Dword
    std::vector<uint8_t> binary; // Binary: 0 to 6 bytes
};

constexpr int kSettingCount = 5;
extern const char* const kSettingNames[kSettingCount]; // in the order set-up reads them

struct SettingsModel {
    SettingValue values[kSettingCount];
    bool keyUsable = true; // false: an invalid key handle, every read fails
    // What readSetting gives for value i.
    uint32_t read(int index) const;
};

// ---- the track record ----

// The driver's genre texts come from oracle::kGenreCases or contain a byte
// no genre name has, so they give 255.
std::array<uint8_t, 128> expectedTag(const TrackTagInfo& track);

// ---- what a host call must do ----

struct ExpectedCall {
    int32_t kind;
    int32_t result;
    uint32_t handle;
    uint32_t bytesWritten;
    std::vector<int16_t> samples; // beEncodeChunk
    EncoderConfig config;         // beInitStream
};

struct Expectation {
    int32_t result = 0;
    bool resultAnyNonZero = false; // the releasing MVR_ClosePlugInDLL: the platform's result
    std::vector<std::string> boxes;
    std::vector<ExpectedCall> calls;
};

// Where a stream's output goes.
enum class OutputPlace {
    File,          // an ordinary file: every write succeeds
    DiskFull,      // Z:\dev\full: opens, and every write of 4096 bytes or more fails at once
    MissingFolder, // a path whose folder does not exist: cannot be created
};

constexpr uint32_t kStdioBufferSize = 4096;

class HostModel {
  public:
    // The double's script, mirrored: push here whatever is pushed there.
    void pushResult(int32_t kind, int32_t result) { script_[kind].push_back(result); }
    void setExactInitOutputs(uint32_t chunkSamples, uint32_t outputSize);
    void setFlushOutput(const std::vector<uint8_t>& bytes) { flushOutput_ = bytes; }

    bool loaded() const { return loadCount_ > 0; }
    int32_t loadCount() const { return loadCount_; }
    size_t openStreams() const { return streams_.size(); }

    // completeLibraryFound: the DLL search finds a BLADEENC.DLL with all five entry points.
    Expectation initPlugInDll(bool completeLibraryFound);
    Expectation closePlugInDll();
    Expectation query(int32_t plugInNumber) const; // GetPlugInInfo and the refused dialogs
    Expectation getFormatInfo(int32_t plugInNumber, int32_t formatIndex) const;

    // On Ok, streamId names the new stream in later calls.
    Expectation initStream(int32_t plugInNumber, int32_t formatIndex, const SettingsModel& settings,
                           const TrackTagInfo& track, OutputPlace place, int& streamId);
    Expectation writeBuffer(int streamId, int32_t frameCount, const uint32_t* frames);
    // Ends the stream; fileBytes receives what the file must hold when place is File.
    Expectation closeStream(int streamId, std::vector<uint8_t>& fileBytes);

    static Expectation writeBufferWithNullHandle();
    static Expectation writeBufferWithForeignStream();
    static Expectation closeStreamWithBadHandle();

    // A stream's shape, for the driver's choice of block sizes.
    uint32_t chunkSamples(int streamId) const { return streams_.at(streamId).chunkSamples; }
    bool stereo(int streamId) const { return streams_.at(streamId).stereo; }

  private:
    struct Stream {
        bool stereo;
        uint32_t chunkSamples;
        uint32_t outputSize;
        uint32_t handle;
        OutputPlace place;
        std::vector<int16_t> held;
        std::vector<uint8_t> fileBytes;
        std::array<uint8_t, 128> tag;
    };

    int32_t nextResult(int32_t kind);
    // The double's beEncodeChunk (echo policy) and beDeinitStream.
    ExpectedCall encode(const Stream& stream, std::vector<uint8_t>& output);
    ExpectedCall deinit(const Stream& stream, std::vector<uint8_t>& output);
    ExpectedCall release(uint32_t handle);
    // One write of the encoder's output; false when it fails.
    static bool write(Stream& stream, const std::vector<uint8_t>& bytes);
    // The double is unloaded with the library and starts afresh when it returns.
    void resetDouble();

    int32_t loadCount_ = 0;
    std::deque<int32_t> script_[kFakeCallKinds];
    uint32_t initChunkSamples_ = 0;
    uint32_t initOutputSize_ = 0;
    std::vector<uint8_t> flushOutput_;
    uint32_t nextHandle_ = 1;
    int nextStreamId_ = 0;
    std::map<int, Stream> streams_;
};
