// Stream set-up through MVR_InitStream: the configuration that reaches
// beInitStream (settings read from the real registry), and every failure row
// with what it leaves behind.
#include "stream/stream_fixture.h"
#include "support/oracle.h"

#include <cctype>
#include <climits>

namespace {

// Written to the output path before set-up, to tell a file that was emptied from one that was not
// touched.
const std::vector<uint8_t> kOldContent = {'o', 'l', 'd', ' ', 'd', 'a', 't', 'a'};

// Big enough that the heap gives each buffer a region of its own, so that a
// buffer left behind shows in committedPrivateBytes().
constexpr uint32_t kLargeChunkSamples = 4u << 20;
// Far below the 8 MiB that one chunk buffer of kLargeChunkSamples 16-bit samples takes, yet with
// room for small allocations that have nothing to do with the stream.
constexpr uint64_t kLeakThreshold = 1u << 20;

class StreamSetup : public StreamTest {
  protected:
    EncoderConfig configOfLastInit() const {
        const std::vector<FakeCall> inits = callsOf(kFakeInitStream);
        EXPECT_FALSE(inits.empty());
        // With no logged call an empty configuration is returned, so the test goes on with a
        // recorded failure instead of reading the back of an empty vector.
        return inits.empty() ? EncoderConfig{} : inits.back().config;
    }
};

TEST_F(StreamSetup, EveryFormatIndexReachesTheEncoderWithItsBitrateAndMode) {
    for (int32_t index = 0; index < 28; ++index) {
        SCOPED_TRACE("format " + std::to_string(index));
        fake.reset();
        ASSERT_EQ(0, open(index));
        const EncoderConfig config = configOfLastInit();
        EXPECT_EQ(0u, config.configKind);
        EXPECT_EQ(44100u, config.sampleRate);
        EXPECT_EQ(oracle::bitrateOf(index), config.bitrate);
        // Odd indices are the mono formats and give mode 3; even ones are stereo and give 0 as
        // long as StereoMode is not stored.
        EXPECT_EQ(index % 2 ? 3 : 0, config.mode);
        EXPECT_EQ(0u,
                  config.copyrightBit | config.crcEnabled | config.originalBit | config.privateBit)
            << "flags set without any stored value";
        ASSERT_EQ(0, closeStream());
    }
}

// How a stored value of each kind reads: as a flag, and as "StereoMode".
struct StoredValue {
    const char* label;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the key and
    // the value name come in as arguments.
    void (*store)(const ScratchRegistryKey& key, const char* name);
    bool readsNonzero;
};

// The rows show that a value's bytes count and its type does not, as long as there are at most
// four. The string "0" is nonzero because its character code is, and 0x100 would be lost if only
// the low byte were looked at. Eight bytes are too many, so the REG_QWORD reads as 0 although it
// holds 1.
const StoredValue kStoredValues[] = {
    {"missing", [](const ScratchRegistryKey&, const char*) {}, false},
    {"REG_DWORD 0", [](const ScratchRegistryKey& k, const char* n) { k.setDword(n, 0); }, false},
    {"REG_DWORD 1", [](const ScratchRegistryKey& k, const char* n) { k.setDword(n, 1); }, true},
    {"REG_DWORD 5", [](const ScratchRegistryKey& k, const char* n) { k.setDword(n, 5); }, true},
    {"REG_DWORD 7", [](const ScratchRegistryKey& k, const char* n) { k.setDword(n, 7); }, true},
    {"REG_DWORD 0x100", [](const ScratchRegistryKey& k, const char* n) { k.setDword(n, 256); },
     true},
    {"REG_SZ \"0\"", [](const ScratchRegistryKey& k, const char* n) { k.setString(n, "0"); }, true},
    {"REG_QWORD 1", [](const ScratchRegistryKey& k, const char* n) { k.setQword(n, 1); }, false},
    // Shorter data reads as its bytes followed by zeros.
    {"REG_BINARY 00", [](const ScratchRegistryKey& k, const char* n) { k.setBinary(n, {0}); },
     false},
    {"REG_BINARY 00 00 01",
     [](const ScratchRegistryKey& k, const char* n) {
         // Filled up with a zero to 00 00 01 00, which is 0x00010000 and so not zero, although the
         // first two bytes are.
         k.setBinary(n, {0, 0, 1});
     },
     true},
    {"REG_BINARY of 5 bytes",
     [](const ScratchRegistryKey& k, const char* n) {
         // All bytes are nonzero, so a read that took the first four would give a set flag; data
         // that is too long counts as 0 instead.
         k.setBinary(n, {1, 1, 1, 1, 1});
     },
     false},
};

const char* const kFlagNames[] = {"Copyright", "CRC", "Original", "Private"};

uint32_t flagField(const EncoderConfig& config, const char* name) {
    // Made a std::string so that == compares the text and not the pointers.
    const std::string flag = name;
    if (flag == "Copyright")
        return config.copyrightBit;
    if (flag == "CRC")
        return config.crcEnabled;
    if (flag == "Original")
        return config.originalBit;
    // Any name not matched above ends here, so a further entry in kFlagNames needs a branch of its
    // own.
    return config.privateBit;
}

TEST_F(StreamSetup, EachFlagFollowsItsOwnValueOnly) {
    for (const StoredValue& value : kStoredValues) {
        for (const char* name : kFlagNames) {
            // A new key for each pairing, so that no value stored in an earlier round can set a
            // second flag.
            ScratchRegistryKey key;
            value.store(key, name);
            fake.reset();
            ASSERT_EQ(0, api().initStream(output.c_str(), 0, 16, key.key(), &tags, &slot));
            const EncoderConfig config = configOfLastInit();
            for (const char* other : kFlagNames) {
                // Comparing pointers is enough because both names come from kFlagNames. The
                // expected field is exactly 1 even where 5 or 0x100 was stored: the value is
                // reduced to a flag, not copied.
                const uint32_t expected = other == name && value.readsNonzero ? 1 : 0;
                EXPECT_EQ(expected, flagField(config, other))
                    << name << " stored as " << value.label << ", field of " << other;
            }
            EXPECT_EQ(0, config.mode) << name << " stored as " << value.label;
            ASSERT_EQ(0, closeStream());
        }
    }
}

TEST_F(StreamSetup, StereoModeChoosesTwoChannelForStereoFormatsOnly) {
    for (const StoredValue& value : kStoredValues) {
        // Stereo and mono neighbours from the bottom, the middle and the top of the range 0 to 27.
        for (int32_t index : {0, 1, 16, 17, 26, 27}) {
            ScratchRegistryKey key;
            value.store(key, "StereoMode");
            fake.reset();
            ASSERT_EQ(0, api().initStream(output.c_str(), 0, index, key.key(), &tags, &slot));
            // Mono formats keep mode 3 whatever is stored. For stereo formats any nonzero value
            // gives 2 and zero gives 0, so a stored 5 or 7 is not passed on as a mode.
            const int expected = index % 2 ? 3 : value.readsNonzero ? 2 : 0;
            EXPECT_EQ(expected, configOfLastInit().mode)
                << "StereoMode stored as " << value.label << ", format " << index;
            ASSERT_EQ(0, closeStream());
        }
    }
}

TEST_F(StreamSetup, AllSettingsTogetherAndThroughAReadOnlyKey) {
    for (const char* name : {"StereoMode", "Copyright", "CRC", "Original", "Private"})
        settings.setDword(name, 1);
    // The second round uses a handle without write access, so set-up must not ask for more than
    // reading.
    const HKEY readOnly = settings.openReadOnly();
    ASSERT_NE(nullptr, readOnly);
    for (HKEY key : {settings.key(), readOnly}) {
        fake.reset();
        ASSERT_EQ(0, api().initStream(output.c_str(), 0, 20, key, &tags, &slot));
        const EncoderConfig config = configOfLastInit();
        EXPECT_EQ(2, config.mode);
        EXPECT_EQ(192, config.bitrate);
        EXPECT_EQ(1u, config.copyrightBit);
        EXPECT_EQ(1u, config.crcEnabled);
        EXPECT_EQ(1u, config.originalBit);
        EXPECT_EQ(1u, config.privateBit);
        ASSERT_EQ(0, closeStream());
    }
    // Closed only after the loop, since the second round still reads through it.
    RegCloseKey(readOnly);
    // Set-up only reads: the key holds exactly what was stored.
    uint32_t stored = 0;
    EXPECT_TRUE(settings.readDword("CRC", stored));
    EXPECT_EQ(1u, stored);
}

TEST_F(StreamSetup, AnUnusableKeyReadsAsAllZero) {
    // All five values are stored as 1, so zeros below can only mean that the key could not be
    // read, not that the values were missing.
    for (const char* name : {"StereoMode", "Copyright", "CRC", "Original", "Private"})
        settings.setDword(name, 1);
    const HKEY closedKey = settings.openReadOnly();
    RegCloseKey(closedKey);
    // One handle that was valid and has been closed, and one number that is no handle opened here.
    // Set-up has to succeed with both and fall back to zeros.
    for (HKEY key : {closedKey, reinterpret_cast<HKEY>(0x7ff0)}) {
        fake.reset();
        ASSERT_EQ(0, api().initStream(output.c_str(), 0, 0, key, &tags, &slot));
        const EncoderConfig config = configOfLastInit();
        EXPECT_EQ(0, config.mode);
        EXPECT_EQ(0u,
                  config.copyrightBit | config.crcEnabled | config.originalBit | config.privateBit);
        ASSERT_EQ(0, closeStream());
    }
}

TEST_F(StreamSetup, SuccessEmptiesAnExistingFileAndHandsOutTheStream) {
    writeFileBytes(output, kOldContent);
    ASSERT_EQ(0, open(16));
    EXPECT_NE(nullptr, slot);
    // The file is read while the stream is still open, which shows that set-up itself empties it,
    // not the first write or the close.
    EXPECT_TRUE(outputBytes().empty()) << "the old content survived set-up";
    EXPECT_EQ(1u, fake.openStreams());
    EXPECT_TRUE(callsOf(kFakeCloseStream).empty());
    ASSERT_EQ(0, closeStream());
}

// One row of the set-up failures: what the library reports, what comes back,
// and whether the encoder stream had to be released.
struct SetUpFailure {
    const char* label;
    int32_t formatIndex;
    int32_t initResult;
    uint32_t chunkSamples; // reported exactly when exactSizes
    uint32_t outputSize;
    // When false, the two sizes above are not used and the double reports its own.
    bool exactSizes;
    bool missingFolder;
    int32_t expected;
    // 0 when the index is refused first, 1 when beInitStream fails, and 2 when it succeeds but a
    // later step fails, so that the encoder stream has to be released.
    size_t libraryCalls; // beInitStream and beCloseStream seen
};

// Library results 1 and 2 come back as 2, the other nonzero ones as 1, and a file that cannot be
// created as 3. A chunk of 0x80000000 samples needs 2^32 bytes, which is 0 in 32 bits; 0x7FFFFFFE
// samples need 0xFFFFFFFC bytes, which do not wrap but cannot be allocated. 1153 samples do not
// divide into stereo frames.
const SetUpFailure kSetUpFailures[] = {
    {"index -1", -1, 0, 0, 0, false, false, 1, 0},
    {"index 28", 28, 0, 0, 0, false, false, 1, 0},
    {"index INT_MIN", INT_MIN, 0, 0, 0, false, false, 1, 0},
    {"index INT_MAX", INT_MAX, 0, 0, 0, false, false, 1, 0},
    {"init refuses the format", 16, 1, 0, 0, false, false, 2, 1},
    {"init refuses the parameters", 17, 2, 0, 0, false, false, 2, 1},
    {"init: no more handles", 16, 3, 0, 0, false, false, 1, 1},
    {"init: invalid handle", 16, 4, 0, 0, false, false, 1, 1},
    {"init: result 5", 16, 5, 0, 0, false, false, 1, 1},
    {"init: result -1", 16, -1, 0, 0, false, false, 1, 1},
    {"chunk of 0 samples", 16, 0, 0, 4608, true, false, 1, 2},
    {"mono chunk of 0 samples", 17, 0, 0, 4608, true, false, 1, 2},
    {"odd stereo chunk", 16, 0, 1153, 4608, true, false, 1, 2},
    {"chunk whose byte size wraps", 16, 0, 0x80000000u, 4608, true, false, 1, 2},
    {"chunk too large to allocate", 16, 0, 0x7FFFFFFEu, 4608, true, false, 1, 2},
    {"output area too large", 16, 0, kLargeChunkSamples, 0xFFFFFFFFu, true, false, 1, 2},
    {"output folder missing", 16, 0, kLargeChunkSamples, 2 * kLargeChunkSamples, true, true, 3, 2},
};

// GoogleTest finds this by its name and shows the label when a row fails, instead of the raw bytes
// of the struct.
void PrintTo(const SetUpFailure& row, std::ostream* out) {
    *out << row.label;
}

class StreamSetupFailure : public StreamSetup,
                           public ::testing::WithParamInterface<SetUpFailure> {};

TEST_P(StreamSetupFailure, LeavesNothingBehind) {
    const SetUpFailure& row = GetParam();
    if (row.initResult != 0)
        fake.pushResult(kFakeInitStream, row.initResult);
    if (row.exactSizes)
        fake.setExactInitOutputs(row.chunkSamples, row.outputSize);
    const std::string path = row.missingFolder ? folder.file("absent\\track.mp3") : output;
    if (!row.missingFolder)
        writeFileBytes(path, kOldContent);
    // A marker that is not null, so that a set-up which clears the variable on failure is noticed
    // as well as one that stores a handle. It is only compared and never passed to a stream call.
    const StreamHandle untouched = reinterpret_cast<StreamHandle>(0x5EED);
    slot = untouched;
    // Taken after the file and the path are prepared, so that only set-up lies between the two
    // counts.
    const uint64_t before = committedPrivateBytes();

    EXPECT_EQ(row.expected, open(row.formatIndex, path));

    const uint64_t after = committedPrivateBytes();
    EXPECT_EQ(untouched, slot) << "the host's variable changed";
    // A stream whose beInitStream failed must not be closed, since the library handed out none;
    // one that succeeded must be closed exactly once.
    const std::vector<int32_t> expectedKinds =
        row.libraryCalls == 0   ? std::vector<int32_t>{}
        : row.libraryCalls == 1 ? std::vector<int32_t>{kFakeInitStream}
                                : std::vector<int32_t>{kFakeInitStream, kFakeCloseStream};
    EXPECT_EQ(expectedKinds, callKinds()) << "library calls";
    if (row.libraryCalls == 2) {
        EXPECT_EQ(callsOf(kFakeInitStream)[0].handle, callsOf(kFakeCloseStream)[0].handle);
    }
    EXPECT_EQ(0u, fake.openStreams()) << "an encoder stream stayed open";
    EXPECT_LT(after, before + kLeakThreshold)
        << "committed memory grew by " << (after - before) << " bytes";
    if (!row.missingFolder) {
        EXPECT_EQ(kOldContent, readFileBytes(path)) << "a failed set-up touched the file";
        EXPECT_FALSE(fileHeldOpen(path)) << "a failed set-up left the file open";
    } else {
        EXPECT_FALSE(fileExists(path));
    }
}

std::string rowName(const ::testing::TestParamInfo<SetUpFailure>& row) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores in these names and needs them to be
    // unique. "init: result -1" becomes "initresult1", so labels that differ only in signs or
    // blanks would clash. The cast is needed because isalnum is undefined for negative values.
    for (const char* c = row.param.label; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachRow, StreamSetupFailure, ::testing::ValuesIn(kSetUpFailures), rowName);

TEST_F(StreamSetup, ARefusedFormatCreatesNoFile) {
    EXPECT_EQ(1, open(28));
    // Index 28 is refused before the library is called, so this queued result is used by the open
    // that follows.
    fake.pushResult(kFakeInitStream, 1);
    EXPECT_EQ(2, open(16));
    EXPECT_FALSE(fileExists(output));
    EXPECT_EQ(0u, fake.openStreams());
}

TEST_F(StreamSetup, AnOddMonoChunkIsAccepted) {
    // In mono one sample is a whole frame, so an odd count is fine here, while the same 1153 is
    // refused for stereo. The output area of 2306 bytes holds the echo at 2 bytes a sample.
    fake.setExactInitOutputs(1153, 2306);
    ASSERT_EQ(0, open(17));
    std::vector<uint32_t> frames(1153, stereoFrame(100, 200));
    EXPECT_EQ(0, write(frames));
    // Checked before the close, so the single call is the one made when the 1153rd frame filled
    // the chunk.
    ASSERT_EQ(1u, callsOf(kFakeEncodeChunk).size());
    EXPECT_EQ(1153u, callsOf(kFakeEncodeChunk)[0].sampleCount);
    EXPECT_EQ(0, closeStream());
}

TEST_F(StreamSetup, AClosedStreamLeavesNoMemoryAndNoOpenFile) {
    fake.setExactInitOutputs(kLargeChunkSamples, 2 * kLargeChunkSamples);
    const uint64_t before = committedPrivateBytes();
    ASSERT_EQ(0, open(16));
    // Shows that the measurement works: the chunk buffer alone is 8 MiB and the output area
    // another 8 MiB, so growth must exceed 8 MiB. If the buffers did not show up here, the small
    // growth after the close would prove nothing.
    EXPECT_GT(committedPrivateBytes(), before + 2 * kLargeChunkSamples)
        << "the buffers do not show in the memory count";
    EXPECT_TRUE(fileHeldOpen(output));
    ASSERT_EQ(0, closeStream());
    const uint64_t after = committedPrivateBytes();
    EXPECT_LT(after, before + kLeakThreshold)
        << "committed memory grew by " << (after - before) << " bytes";
    EXPECT_FALSE(fileHeldOpen(output));
}

} // namespace
