// Vantrel.dll with the real BLADEENC.DLL, fed as a host feeds it (588-frame
// blocks): every frame header of each file as its format and the settings
// key ask, the ID3v1 tag at the end and nothing else around the frames.
//
// With VANTREL_E2E_OUTPUT set to a folder, the files stay there with a
// manifest.txt describing each, for decode_check.py to decode with mpg123.
#include "cd_audio.h"
#include "support/environment.h"
#include "support/test_signals.h"
#include "formats/mp3_frames.h"
#include "support/oracle.h"
#include "support/plugin_under_test.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Runs each case of a table through the plug-in as a host would, then parses the file it wrote. A
// case supplies the format index, the registry settings, the tones and the tag; the samples are
// packed into 32-bit stereo frames and written block by block. Files are read back only after the
// stream is closed, and then checked frame by frame against the case. A manifest line for each
// case is collected and written at the end.
constexpr int32_t kHostBlockFrames = kFramesPerSector;

// The table fills these by position, so the order of the fields matters: {1, 0, 0, 0, 1} is plain
// stereo with the private bit.
struct Settings {
    uint32_t stereoMode, copyright, crc, original, privateBit;
};

struct Case {
    const char* name;
    // 16 and 17 are both bitrate index 8, 128 kbit/s, in stereo and mono; 26 is index 13, 320
    // kbit/s.
    int32_t formatIndex;
    Settings settings;
    uint32_t frames; // host frames written; 0 closes right after set-up
    // Both tones are given for mono formats too, because the host's input is stereo whatever the
    // file will be.
    Tone left, right;
    const char* genre;
    uint8_t genreByte; // its index in the ID3v1 genre list, 255 for none
};

// Formats are bitrate-table index * 2, plus 1 for mono.
const Case kCases[] = {
    {"joint-128", 16, {0, 0, 0, 0, 0}, 3 * 44100, {440, 0.5}, {1000, 0.3}, "Rock", 17},
    {"stereo-192-all-bits", 20, {1, 1, 1, 1, 1}, 3 * 44100, {660, 0.4}, {1500, 0.4}, "Jazz", 8},
    {"stereo-320-private", 26, {1, 0, 0, 0, 1}, 2 * 44100 + 333, {523, 0.6}, {2000, 0.2}, "", 255},
    {"joint-32-crc", 0, {0, 0, 1, 0, 0}, 2 * 44100, {300, 0.5}, {700, 0.5}, "Blues", 0},
    {"mono-128-mix", 17, {1, 0, 1, 1, 0}, 3 * 44100, {440, 0.5}, {1000, 0.3}, "Pop", 13},
    {"mono-32-copyright", 1, {0, 1, 0, 0, 0}, 2 * 44100, {500, 0.6}, {500, 0.2}, "Speech", 101},
    {"silence-joint-64", 8, {0, 0, 0, 1, 0}, 2 * 44100, {0, 0}, {0, 0}, "Ambient", 26},
    {"silence-mono-96", 13, {0, 0, 0, 0, 0}, 44100 + 1, {0, 0}, {0, 0}, "", 255},
    {"no-samples-stereo-128", 16, {0, 0, 0, 0, 0}, 0, {0, 0}, {0, 0}, "", 255},
};

// Generates interleaved 16-bit stereo and copies each left and right pair into one 32-bit frame,
// the unit that writeBuffer is given. On little-endian Windows the left sample is the low half.
std::vector<uint32_t> hostFrames(const Case& test) {
    const Tone tones[] = {test.left, test.right};
    const std::vector<int16_t> samples = sineSamples(test.frames, tones, 2);
    std::vector<uint32_t> frames(test.frames);
    std::memcpy(frames.data(), samples.data(), frames.size() * 4);
    return frames;
}

// A mono format wins over the stereo setting: "mono-128-mix" has stereoMode 1 and is still
// expected to be Mono.
MpegChannelMode expectedHeaderMode(const Case& test) {
    if (!oracle::isStereo(test.formatIndex))
        return MpegChannelMode::Mono;
    return test.settings.stereoMode != 0 ? MpegChannelMode::Stereo : MpegChannelMode::JointStereo;
}

class PlugInEndToEnd : public ::testing::Test {
  protected:
    // File names are appended directly to outputFolder, so it must end in a backslash. One is
    // added to a folder from the environment that lacks it; the scratch path is used as it comes.
    void SetUp() override {
        outputFolder = fromEnvironment("VANTREL_E2E_OUTPUT");
        if (outputFolder.empty()) {
            scratch = std::make_unique<ScratchFolder>();
            outputFolder = scratch->path();
        } else if (outputFolder.back() != '\\') {
            outputFolder += '\\';
        }
    }

    // Held by the fixture so that the object outlasts all the files of the test; stays null when
    // the environment names the folder.
    std::unique_ptr<ScratchFolder> scratch;
    std::string outputFolder;
};

// Writes zeros as well as ones, so that each setting is present in the key and none is left to a
// default.
void storeSettings(const ScratchRegistryKey& key, const Settings& settings) {
    key.setDword("StereoMode", settings.stereoMode);
    key.setDword("Copyright", settings.copyright);
    key.setDword("CRC", settings.crc);
    key.setDword("Original", settings.original);
    key.setDword("Private", settings.privateBit);
}

// Encodes the case through the plug-in; the file's bytes, or empty after a failure.
std::vector<uint8_t> encodeThroughPlugIn(const Case& test, const std::string& path) {
    PlugInUnderTest plugIn("");
    EXPECT_TRUE(plugIn.loaded()) << plugIn.error();
    EXPECT_EQ(1, plugIn.api().initPlugInDll()) << "BLADEENC.DLL not found beside Vantrel.dll";
    ScratchRegistryKey key;
    // The values must be in the key before initStream receives it below.
    storeSettings(key, test.settings);

    TrackTagInfo tag{};
    tag.recordSize = kTrackTagInfoSize;
    std::snprintf(tag.title, sizeof tag.title, "%s", test.name);
    std::strcpy(tag.artist, "Vantrel tests");
    std::strcpy(tag.album, "End to end");
    std::snprintf(tag.genre, sizeof tag.genre, "%s", test.genre);

    StreamHandle stream = nullptr;
    // initStream, writeBuffer and closeStream signal success with 0, whereas initPlugInDll is
    // expected to give 1 and closePlugInDll anything but 0.
    const int32_t opened =
        plugIn.api().initStream(path.c_str(), 0, test.formatIndex, key.key(), &tag, &stream);
    EXPECT_EQ(0, opened);
    if (opened != 0)
        return {};
    const std::vector<uint32_t> frames = hostFrames(test);
    // Three seconds, 132300 frames, are exactly 225 blocks; 88533 frames end in a short block of
    // 333. With no frames the loop does not run and the stream is closed straight after opening.
    for (size_t at = 0; at < frames.size(); at += kHostBlockFrames) {
        const auto count =
            static_cast<int32_t>(std::min<size_t>(kHostBlockFrames, frames.size() - at));
        const int32_t written = plugIn.api().writeBuffer(&stream, count, &frames[at]);
        EXPECT_EQ(0, written) << "block at frame " << at;
        // A failed write ends the feeding but not the function, so the stream and the plug-in are
        // still closed.
        if (written != 0)
            break;
    }
    EXPECT_EQ(0, plugIn.api().closeStream(&stream));
    EXPECT_NE(0, plugIn.api().closePlugInDll());
    return readFileBytes(path);
}

void expectFramesAndTag(const Case& test, const std::vector<uint8_t>& file) {
    const Mp3FileLayout layout = readMp3File(file);
    ASSERT_EQ("", layout.problem) << file.size() << " bytes";
    ASSERT_TRUE(layout.hasId3v1Tag);
    EXPECT_EQ(test.name, layout.tag.title);
    EXPECT_EQ("Vantrel tests", layout.tag.artist);
    EXPECT_EQ("End to end", layout.tag.album);
    EXPECT_EQ(test.genreByte, layout.tag.genre);
    // An ID3v1 tag is 128 bytes, so the audio must account for exactly the rest of the file.
    EXPECT_EQ(file.size() - 128, layout.audioBytes) << "bytes between the frames and the tag";

    // LAME's delay (576) and the flush's padding add one frame, or two when
    // the last chunk is short.
    const size_t chunks = (test.frames + 1151) / 1152;
    // The division above rounds up: 132300 frames count as 115 chunks, allowing 116 or 117 frames
    // in the file. No samples at all gives 0 chunks, and still one or two frames from the flush.
    EXPECT_GE(layout.frames.size(), chunks + 1);
    EXPECT_LE(layout.frames.size(), chunks + 2);

    const Settings& asked = test.settings;
    for (size_t i = 0; i < layout.frames.size(); ++i) {
        const Mp3FrameHeader& frame = layout.frames[i];
        // Adds the frame's position to the message of each assertion in this pass.
        SCOPED_TRACE("frame " + std::to_string(i) + " at byte " +
                     std::to_string(layout.frameOffsets[i]));
        ASSERT_EQ(1, frame.mpegVersion);
        ASSERT_EQ(3, frame.layer);
        ASSERT_EQ(44100, frame.sampleRate);
        ASSERT_EQ(oracle::bitrateOf(test.formatIndex), frame.bitrateKbps);
        ASSERT_EQ(expectedHeaderMode(test), frame.channelMode);
        ASSERT_EQ(asked.crc != 0, frame.crcProtected);
        ASSERT_EQ(asked.privateBit != 0, frame.privateBit);
        ASSERT_EQ(asked.copyright != 0, frame.copyright);
        ASSERT_EQ(asked.original != 0, frame.original);
        ASSERT_EQ(0, frame.emphasis);
    }
}

TEST_F(PlugInEndToEnd, EveryFileIsFramesAsAskedThenTheTag) {
    std::string manifest;
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.name);
        const std::string fileName = std::string(test.name) + ".mp3";
        const std::vector<uint8_t> file = encodeThroughPlugIn(test, outputFolder + fileName);
        // A fatal assertion in there returns only to this loop, so the remaining cases still run
        // and still reach the manifest.
        expectFramesAndTag(test, file);

        char line[256];
        // One line a case, fields parted by spaces: name, file, the file's channel count, host
        // frames, frequency and amplitude of the left and right tone, bitrate. A case name must
        // therefore contain no spaces.
        std::snprintf(line, sizeof line, "%s %s %d %u %g %g %g %g %u\n", test.name,
                      fileName.c_str(), oracle::isStereo(test.formatIndex) ? 2 : 1, test.frames,
                      test.left.frequency, test.left.amplitude, test.right.frequency,
                      test.right.amplitude, oracle::bitrateOf(test.formatIndex));
        manifest += line;
    }
    writeFileBytes(outputFolder + "manifest.txt",
                   std::vector<uint8_t>(manifest.begin(), manifest.end()));
}

} // namespace
