// A loaded plug-in over the encoder double, a scratch folder and settings key,
// and helpers to run one stream through the three stream entry points.
#pragma once

#include "support/fake_call_log.h"
#include "support/plugin_fixtures.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A frame as the host passes it: left in the low half, right in the high half.
inline uint32_t stereoFrame(int16_t left, int16_t right) {
    return static_cast<uint16_t>(left) | static_cast<uint32_t>(static_cast<uint16_t>(right)) << 16;
}

// The encoder's output in a finished file: everything before the 128-byte tag.
inline std::vector<uint8_t> withoutTag(const std::vector<uint8_t>& file) {
    return file.size() < 128 ? std::vector<uint8_t>{}
                             : std::vector<uint8_t>(file.begin(), file.end() - 128);
}

// The file name under which Wine's disk is always full.
constexpr char kFullDisk[] = "Z:\\dev\\full";

// Bytes of committed private memory in this process (VirtualQuery walk):
// Wine reports no usable process counters.
uint64_t committedPrivateBytes();

class StreamTest : public PlugInWithFakeTest {
  protected:
    StreamTest();
    void TearDown() override;

    int32_t open(int32_t formatIndex) { return open(formatIndex, output); }
    int32_t open(int32_t formatIndex, const std::string& path);
    int32_t write(const std::vector<uint32_t>& frames);
    int32_t writeBlocks(const std::vector<uint32_t>& frames, const std::vector<size_t>& sizes);
    int32_t closeStream();

    std::vector<FakeCall> calls() const { return loggedCalls(fake); }
    std::vector<FakeCall> callsOf(int32_t kind) const { return loggedCallsOf(fake, kind); }
    // The kinds of the calls from index first on, in order.
    std::vector<int32_t> callKinds(size_t first = 0) const { return loggedCallKinds(fake, first); }
    // The samples of the encodeCall-th beEncodeChunk call (0 is the first).
    std::vector<int16_t> encodedSamples(size_t encodeCall) const;

    std::vector<uint8_t> outputBytes() const { return readFileBytes(output); }

    ScratchFolder folder;
    ScratchRegistryKey settings;
    TrackTagInfo tags{};
    std::string output;
    StreamHandle slot = nullptr;
};
