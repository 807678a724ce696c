// Long seeded sequences of legal host calls against the real Vantrel.dll,
// each call checked against HostModel: the result, every message box, every
// call that reached the encoder double (with its samples) and, when a stream
// ends, every byte of its file.
//
//   VANTREL_MODEL_SEED=n       first sequence's seed (each sequence i uses n + i)
//   VANTREL_MODEL_SEQUENCES=n  how many sequences (default 1000)
//   VANTREL_MODEL_TRACE=1      print every call as it is made (for a replay)
#include "reliability/host_model.h"
#include "reliability/reliability_options.h"

#include "support/message_box_expectation.h"
#include "support/oracle.h"
#include "support/plugin_under_test.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

constexpr uint64_t kDefaultSeed = 20261218;
constexpr uint64_t kDefaultSequences = 1000;
constexpr int32_t kEncoderFailures[] = {1, 2, 3, 4, 5, -1, 77, INT_MIN};
const char* const kIncompleteVariants[] = {"missing",
                                           "without-beInitStream",
                                           "without-beEncodeChunk",
                                           "without-beDeinitStream",
                                           "without-beCloseStream",
                                           "without-beVersion"};
const HKEY kUnusableKey = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x0BADC0DE));

struct Totals {
    uint64_t sequences = 0;
    uint64_t hostCalls = 0;
    uint64_t encoderCalls = 0;
    uint64_t boxes = 0;
    uint64_t fileBytes = 0;
    uint64_t streams = 0;
};

// A stream record that is not the module's own; only its plug-in number is read.
struct ForeignStream {
    uint32_t plugInNumber;
    uint8_t rest[64];
};

// What the sequences of one run share: one loaded Vantrel.dll (every sequence
// leaves it Unloaded, as a fresh module is), the files, the settings key.
struct ModelWorld {
    ModelWorld() : readOnlyKey(settingsKey.openReadOnly()) {}
    ~ModelWorld() { RegCloseKey(readOnlyKey); }
    ModelWorld(const ModelWorld&) = delete;
    ModelWorld& operator=(const ModelWorld&) = delete;

    PlugInUnderTest plugIn{"complete"};
    ScratchFolder folder;
    ScratchRegistryKey settingsKey;
    HKEY readOnlyKey;
    MessageBoxCatcher catcher;
    SettingsModel settings;
};

class ModelSequence {
  public:
    ModelSequence(uint64_t seed, ModelWorld& world, Totals& totals)
        : random_(seed), seed_(seed), totals_(totals), plugIn_(world.plugIn), folder_(world.folder),
          settingsKey_(world.settingsKey), readOnlyKey_(world.readOnlyKey), catcher_(world.catcher),
          settings_(world.settings) {}

    // Runs the whole sequence; on the first disagreement returns its story.
    bool run(std::string& failure) {
        if (!plugIn_.loaded()) {
            failure = "Vantrel.dll did not load: " + plugIn_.error();
            return false;
        }
        note("sequence seed " + std::to_string(seed_));
        // Each sequence starts from an empty key, so that it replays alone.
        for (int i = 0; i < kSettingCount; ++i) {
            RegDeleteValueA(settingsKey_.key(), kSettingNames[i]);
            settings_.values[i] = SettingValue{};
        }
        const uint32_t steps = 10 + random_.below(50);
        bool ok = true;
        for (uint32_t step = 0; ok && step < steps; ++step)
            ok = randomStep();
        while (ok && !open_.empty())
            ok = closeStream(open_.begin()->first);
        while (ok && model_.loaded())
            ok = closePlugInDll();
        if (!ok)
            failure = story();
        ++totals_.sequences;
        return ok;
    }

  private:
    struct OpenStream {
        StreamHandle slot;
        std::string path;
        OutputPlace place;
    };

    bool randomStep() {
        const uint32_t roll = random_.below(100);
        if (!model_.loaded()) {
            if (roll < 70)
                return initPlugInDll();
            if (roll < 80)
                return initStream();
            if (roll < 90)
                return queries();
            return closePlugInDll();
        }
        if (roll < 20 && open_.size() < 4)
            return initStream();
        if (roll < 65 && !open_.empty())
            return writeBuffer(randomOpenStream());
        if (roll < 77 && !open_.empty())
            return closeStream(randomOpenStream());
        if (roll < 84)
            return queries();
        if (roll < 86)
            return badHandles();
        if (roll < 90)
            return initPlugInDll();
        if (model_.loadCount() > 1 || open_.empty())
            return closePlugInDll();
        return queries();
    }

    int randomOpenStream() {
        auto it = open_.begin();
        std::advance(it, random_.below(static_cast<uint32_t>(open_.size())));
        return it->first;
    }

    // ---- the calls ----

    bool initPlugInDll() {
        bool complete = true;
        if (!model_.loaded() && random_.percent(20)) {
            const char* variant = kIncompleteVariants[random_.below(6)];
            PlugInUnderTest::useEncoderVariant(variant);
            complete = false;
            note(std::string("library variant ") + variant);
        }
        const bool wasLoaded = model_.loaded();
        const Expectation expected = model_.initPlugInDll(complete);
        const int32_t result = api().initPlugInDll();
        PlugInUnderTest::useEncoderVariant("complete");
        note("MVR_InitPlugInDLL");
        if (!wasLoaded && result == 1)
            logged_ = 0;
        return compare(expected, result);
    }

    bool closePlugInDll() {
        if (model_.loadCount() == 1 && !checkDoubleIsClean())
            return false;
        const Expectation expected = model_.closePlugInDll();
        const int32_t result = api().closePlugInDll();
        note("MVR_ClosePlugInDLL");
        const bool ok = compare(expected, result);
        if (!model_.loaded())
            logged_ = 0;
        return ok;
    }

    bool queries() {
        const int32_t numbers[] = {0, 0, 0, 1, -1, INT_MIN};
        const int32_t number = numbers[random_.below(6)];
        switch (random_.below(3)) {
        case 0: {
            PlugInInfo info;
            std::memset(&info, 0xA5, sizeof info);
            const int32_t result = api().getPlugInInfo(number, &info);
            note("MVR_GetPlugInInfo(" + std::to_string(number) + ")");
            if (!compare(model_.query(number), result))
                return false;
            return result == 1 ? plugInInfoIsRight(info) : untouched(&info, sizeof info);
        }
        case 1: {
            const int32_t indices[] = {
                0, 1, 16, 17, 26, 27, -1, 28, INT_MAX, static_cast<int32_t>(random_.below(28))};
            const int32_t index = indices[random_.below(10)];
            FormatInfo info;
            std::memset(&info, 0xA5, sizeof info);
            const int32_t result = api().getFormatInfo(number, index, &info);
            note("MVR_GetFormatInfo(" + std::to_string(number) + ", " + std::to_string(index) +
                 ")");
            if (!compare(model_.getFormatInfo(number, index), result))
                return false;
            return result == 1 ? formatInfoIsRight(index, info) : untouched(&info, sizeof info);
        }
        default: {
            // Only calls the model refuses: a dialog that really opened would wait here.
            if (model_.query(number).result != 0)
                return true;
            note("refused dialogs(" + std::to_string(number) + ")");
            if (!compare(model_.query(number), api().displayAboutDlg(nullptr, number)))
                return false;
            return compare(model_.query(number),
                           api().displayAdvancedConfigDlg(nullptr, number, 7, settingsKey_.key()));
        }
        }
    }

    bool badHandles() {
        StreamHandle nullSlot = nullptr;
        ForeignStream foreign{};
        foreign.plugInNumber = 1 + random_.below(1000);
        StreamHandle foreignSlot = reinterpret_cast<StreamHandle>(&foreign);
        const uint32_t frames[4] = {};
        switch (random_.below(4)) {
        case 0:
            note("MVR_WriteBuffer(null handle)");
            return compare(HostModel::writeBufferWithNullHandle(),
                           api().writeBuffer(&nullSlot, 4, frames));
        case 1:
            note("MVR_WriteBuffer(foreign stream)");
            return compare(HostModel::writeBufferWithForeignStream(),
                           api().writeBuffer(&foreignSlot, 4, frames));
        case 2:
            note("MVR_CloseStream(null handle)");
            return compare(HostModel::closeStreamWithBadHandle(), api().closeStream(&nullSlot));
        default:
            note("MVR_CloseStream(foreign stream)");
            return compare(HostModel::closeStreamWithBadHandle(), api().closeStream(&foreignSlot));
        }
    }

    bool initStream() {
        if (random_.percent(30))
            randomiseSettings();
        HKEY key = settingsKey_.key();
        SettingsModel settings = settings_;
        const uint32_t keyRoll = random_.below(100);
        if (keyRoll < 5) {
            key = readOnlyKey_;
        } else if (keyRoll < 10) {
            key = kUnusableKey;
            settings.keyUsable = false;
        }

        const int32_t number = random_.percent(3) ? (random_.percent(50) ? 1 : -1) : 0;
        const int32_t oddIndices[] = {-1, 28, INT_MAX, INT_MIN};
        const int32_t formatIndex = random_.percent(3) ? oddIndices[random_.below(4)]
                                                       : static_cast<int32_t>(random_.below(28));
        const bool stereo = formatIndex % 2 == 0;

        const uint32_t placeRoll = random_.below(100);
        const OutputPlace place = placeRoll < 85   ? OutputPlace::File
                                  : placeRoll < 95 ? OutputPlace::DiskFull
                                                   : OutputPlace::MissingFolder;
        std::string path;
        if (place == OutputPlace::File)
            path = folder_.file("track" + std::to_string(fileCounter_++ % 6) + ".mp3");
        else if (place == OutputPlace::DiskFull)
            path = "Z:\\dev\\full";
        else
            path = folder_.file("no such folder\\track.mp3");
        for (const auto& entry : open_)
            if (entry.second.path == path && place == OutputPlace::File)
                path = folder_.file("track-extra" + std::to_string(fileCounter_++) + ".mp3");

        uint32_t chunk = 0;
        uint32_t outputSize = 0;
        chooseInitOutputs(stereo, place, chunk, outputSize);
        if (bindDouble()) {
            fake_.setExactInitOutputs(chunk, outputSize);
            model_.setExactInitOutputs(chunk, outputSize);
        }
        if (random_.percent(6))
            script(kFakeInitStream, kEncoderFailures[random_.below(8)]);

        TrackTagInfo track = randomTrack();
        if (place == OutputPlace::File && random_.percent(20)) {
            std::vector<uint8_t> junk(1 + random_.below(3000));
            for (uint8_t& byte : junk)
                byte = static_cast<uint8_t>(random_.next());
            writeFileBytes(path, junk);
        }
        const bool existed = place == OutputPlace::File && fileExists(path);
        const std::vector<uint8_t> before = existed ? readFileBytes(path) : std::vector<uint8_t>{};

        int streamId = -1;
        const Expectation expected =
            model_.initStream(number, formatIndex, settings, track, place, streamId);
        StreamHandle slot = reinterpret_cast<StreamHandle>(static_cast<uintptr_t>(0x5107));
        const int32_t result =
            api().initStream(path.c_str(), number, formatIndex, key, &track, &slot);
        std::ostringstream what;
        what << "MVR_InitStream(" << path << ", " << number << ", format " << formatIndex
             << ", chunk " << chunk << ", output size " << outputSize << ")";
        note(what.str());
        if (!compare(expected, result))
            return false;
        if (result != 0) {
            if (slot != reinterpret_cast<StreamHandle>(static_cast<uintptr_t>(0x5107)))
                return fail("a failed set-up changed the host's handle variable");
            if (place == OutputPlace::File) {
                if (existed && readFileBytes(path) != before)
                    return fail("a failed set-up changed an existing file");
                if (!existed && fileExists(path))
                    return fail("a failed set-up left a file behind");
            }
            return true;
        }
        if (place == OutputPlace::File && !readFileBytes(path).empty())
            return fail("set-up did not leave an empty file");
        open_[streamId] = OpenStream{slot, path, place};
        ++totals_.streams;
        return true;
    }

    bool writeBuffer(int streamId) {
        OpenStream& stream = open_.at(streamId);
        const int32_t frameCount = randomFrameCount(streamId);
        std::vector<uint32_t> frames(frameCount > 0 ? static_cast<size_t>(frameCount) : 1);
        for (uint32_t& frame : frames)
            frame = randomFrame();
        if (random_.percent(4)) {
            for (uint32_t i = random_.below(3); i > 0; --i)
                script(kFakeEncodeChunk, 0);
            script(kFakeEncodeChunk, kEncoderFailures[random_.below(8)]);
        }
        const Expectation expected = model_.writeBuffer(streamId, frameCount, frames.data());
        const int32_t result = api().writeBuffer(&stream.slot, frameCount, frames.data());
        note("MVR_WriteBuffer(stream " + std::to_string(streamId) + ", " +
             std::to_string(frameCount) + " frames)");
        return compare(expected, result);
    }

    bool closeStream(int streamId) {
        const OpenStream stream = open_.at(streamId);
        const int failures[] = {kFakeEncodeChunk, kFakeDeinitStream, kFakeCloseStream};
        for (int kind : failures)
            if (random_.percent(8))
                script(kind, kEncoderFailures[random_.below(8)]);
        std::vector<uint8_t> flush(
            random_.below(1 + std::min<uint32_t>(300, model_.chunkSamples(streamId) * 2)));
        for (uint8_t& byte : flush)
            byte = static_cast<uint8_t>(random_.next());
        if (bindDouble()) {
            fake_.setFlushOutput(flush.data(), static_cast<uint32_t>(flush.size()));
            model_.setFlushOutput(flush);
        }

        std::vector<uint8_t> expectedBytes;
        const Expectation expected = model_.closeStream(streamId, expectedBytes);
        StreamHandle slot = stream.slot;
        const int32_t result = api().closeStream(&slot);
        note("MVR_CloseStream(stream " + std::to_string(streamId) + ")");
        open_.erase(streamId);
        if (!compare(expected, result))
            return false;
        if (slot != stream.slot)
            return fail("MVR_CloseStream changed the host's handle variable");
        if (stream.place != OutputPlace::File)
            return true;
        if (fileHeldOpen(stream.path))
            return fail("the closed stream's file is still open");
        const std::vector<uint8_t> actual = readFileBytes(stream.path);
        if (actual != expectedBytes) {
            size_t first = 0;
            while (first < actual.size() && first < expectedBytes.size() &&
                   actual[first] == expectedBytes[first])
                ++first;
            return fail("file " + stream.path + " holds " + std::to_string(actual.size()) +
                        " bytes, expected " + std::to_string(expectedBytes.size()) +
                        "; first difference at byte " + std::to_string(first));
        }
        totals_.fileBytes += actual.size();
        return true;
    }

    // ---- random inputs ----

    void chooseInitOutputs(bool stereo, OutputPlace place, uint32_t& chunk, uint32_t& outputSize) {
        const uint32_t roll = random_.below(100);
        if (place == OutputPlace::DiskFull) {
            // Every chunk's output is at least the stdio buffer: each write fails at once.
            chunk = kStdioBufferSize / 2 + 2 * random_.below(1000);
        } else if (roll < 10) {
            chunk = stereo ? 2304 : 1152;
        } else {
            chunk = stereo ? 2 * (1 + random_.below(300)) : 1 + random_.below(600);
        }
        outputSize = 2 * chunk + random_.below(64);
        if (random_.percent(4)) {
            switch (random_.below(5)) {
            case 0:
                chunk = 0;
                break;
            case 1:
                chunk = stereo ? 2 * random_.below(300) + 1 : chunk;
                break;
            case 2:
                chunk = 0x7FFFFFFE;
                break;
            case 3:
                chunk = 0x80000000u; // twice this wraps to 0 in 32 bits
                break;
            default:
                outputSize = 0xFFFFFFFFu;
                break;
            }
        }
    }

    int32_t randomFrameCount(int streamId) {
        const uint32_t chunkFrames = model_.stereo(streamId) ? model_.chunkSamples(streamId) / 2
                                                             : model_.chunkSamples(streamId);
        const uint32_t roll = random_.below(100);
        if (roll < 5)
            return 0;
        if (roll < 10) {
            const int32_t negative[] = {-1, -588, INT_MIN,
                                        -static_cast<int32_t>(random_.below(5000)) - 1};
            return negative[random_.below(4)];
        }
        if (roll < 30)
            return 1 + static_cast<int32_t>(random_.below(3));
        if (roll < 45)
            return std::max<int32_t>(1, static_cast<int32_t>(chunkFrames) - 1 +
                                            static_cast<int32_t>(random_.below(3)));
        if (roll < 55)
            return 588;
        return 1 +
               static_cast<int32_t>(random_.below(std::min<uint32_t>(3 * chunkFrames + 5, 20000)));
    }

    uint32_t randomFrame() {
        const uint16_t extremes[] = {0x8000, 0x7FFF, 0xFFFF, 0x0000, 0x0001, 0x8001};
        if (random_.percent(12))
            return extremes[random_.below(6)] | static_cast<uint32_t>(extremes[random_.below(6)])
                                                    << 16;
        return static_cast<uint32_t>(random_.next());
    }

    void randomText(char* field) {
        const uint32_t roll = random_.below(10);
        const uint32_t length = roll < 2 ? 0 : roll < 5 ? random_.below(30) : random_.below(260);
        for (uint32_t i = 0; i < length; ++i)
            field[i] = static_cast<char>(1 + random_.below(255));
        field[length] = '\0';
    }

    TrackTagInfo randomTrack() {
        TrackTagInfo track{};
        const uint32_t sizes[] = {kTrackTagInfoSize, kTrackTagInfoSize,
                                  kTrackTagInfoSizeWithoutGenre, 0, 100000};
        track.recordSize = sizes[random_.below(5)];
        randomText(track.title);
        randomText(track.album);
        randomText(track.artist);
        if (random_.percent(70)) {
            std::strcpy(track.genre, oracle::kGenreCases[random_.below(static_cast<uint32_t>(
                                                             oracle::kGenreCases.size()))]
                                         .text);
        } else {
            randomText(track.genre);
            track.genre[0] = '~'; // no genre name holds a tilde: this text gives 255
        }
        return track;
    }

    void randomiseSettings() {
        for (int i = 0; i < kSettingCount; ++i) {
            SettingValue& value = settings_.values[i];
            const char* name = kSettingNames[i];
            value = SettingValue{};
            switch (random_.below(8)) {
            case 0:
            case 1:
                RegDeleteValueA(settingsKey_.key(), name);
                break;
            case 2:
            case 3:
                value.kind = SettingKind::Dword;
                value.number =
                    random_.percent(50) ? random_.below(2) : static_cast<uint32_t>(random_.next());
                settingsKey_.setDword(name, value.number);
                break;
            case 4:
                value.kind = SettingKind::StringZero;
                settingsKey_.setString(name, "0");
                break;
            case 5:
                value.kind = SettingKind::EmptyString;
                settingsKey_.setString(name, "");
                break;
            case 6:
                value.kind = SettingKind::Qword;
                settingsKey_.setQword(name, random_.next());
                break;
            default:
                value.kind = SettingKind::Binary;
                value.binary.resize(random_.below(7));
                for (uint8_t& byte : value.binary)
                    byte = static_cast<uint8_t>(random_.below(3));
                settingsKey_.setBinary(name, value.binary);
                break;
            }
        }
    }

    // Scripts the double and the model alike; nothing while the double is not loaded.
    void script(int32_t kind, int32_t result) {
        if (!bindDouble())
            return;
        fake_.pushResult(kind, result);
        model_.pushResult(kind, result);
    }

    // The double's control interface in the copy that is loaded now, if any.
    bool bindDouble() {
        return PlugInUnderTest::encoderLibraryLoaded() && PlugInUnderTest::fakeControl(fake_);
    }

    // ---- comparing ----

    bool compare(const Expectation& expected, int32_t result) {
        ++totals_.hostCalls;
        if (expected.resultAnyNonZero ? result == 0 : result != expected.result)
            return fail("result " + std::to_string(result) + ", expected " +
                        (expected.resultAnyNonZero ? std::string("non-zero")
                                                   : std::to_string(expected.result)));
        if (!compareBoxes(expected.boxes))
            return false;
        return compareCalls(expected.calls);
    }

    bool compareBoxes(const std::vector<std::string>& expected) {
        const std::vector<CaughtMessageBox> caught = catcher_.boxes();
        catcher_.clear();
        if (caught.size() != expected.size())
            return fail(std::to_string(caught.size()) + " message boxes, expected " +
                        std::to_string(expected.size()) +
                        (caught.empty() ? "" : "; the first says \"" + caught[0].text + "\""));
        for (size_t i = 0; i < caught.size(); ++i) {
            const CaughtMessageBox& box = caught[i];
            const ::testing::AssertionResult shape = isPlugInMessage(box, expected[i]);
            if (!shape)
                return fail(shape.message());
        }
        totals_.boxes += caught.size();
        return true;
    }

    bool compareCalls(const std::vector<ExpectedCall>& expected) {
        if (!bindDouble()) {
            logged_ = 0;
            if (!expected.empty())
                return fail("no complete encoder double is loaded, expected " +
                            std::to_string(expected.size()) + " calls to it");
            return true;
        }
        const uint32_t count = fake_.callCount();
        if (count - logged_ != expected.size())
            return fail(std::to_string(count - logged_) + " encoder calls, expected " +
                        std::to_string(expected.size()) + describeCalls(count));
        for (size_t i = 0; i < expected.size(); ++i) {
            const uint32_t index = logged_ + static_cast<uint32_t>(i);
            FakeCall call{};
            fake_.getCall(index, &call);
            const ExpectedCall& want = expected[i];
            std::ostringstream why;
            if (call.kind != want.kind || call.result != want.result ||
                call.handle != want.handle || call.bytesWritten != want.bytesWritten)
                why << "call " << i << ": kind " << call.kind << " result " << call.result
                    << " handle " << call.handle << " bytes " << call.bytesWritten
                    << ", expected kind " << want.kind << " result " << want.result << " handle "
                    << want.handle << " bytes " << want.bytesWritten;
            else if (want.kind == kFakeInitStream &&
                     std::memcmp(&call.config, &want.config, sizeof call.config) != 0)
                why << "beInitStream got mode " << int{call.config.mode} << " bitrate "
                    << call.config.bitrate << " flags " << call.config.copyrightBit
                    << call.config.crcEnabled << call.config.originalBit << call.config.privateBit
                    << ", expected mode " << int{want.config.mode} << " bitrate "
                    << want.config.bitrate << " flags " << want.config.copyrightBit
                    << want.config.crcEnabled << want.config.originalBit << want.config.privateBit;
            else if (want.kind == kFakeEncodeChunk)
                samplesMatch(index, call, want.samples, why);
            if (!why.str().empty())
                return fail(why.str());
        }
        logged_ = count;
        totals_.encoderCalls += expected.size();
        if (fake_.contractViolations() != 0)
            return fail("the double saw " + std::to_string(fake_.contractViolations()) +
                        " calls outside the library's contract");
        return true;
    }

    // Says in why how the samples differ, if they do.
    void samplesMatch(uint32_t index, const FakeCall& call, const std::vector<int16_t>& want,
                      std::ostringstream& why) {
        if (call.sampleCount != want.size()) {
            why << "beEncodeChunk got " << call.sampleCount << " samples, expected " << want.size();
            return;
        }
        std::vector<int16_t> got(want.size());
        fake_.getCallSamples(index, got.data(), static_cast<uint32_t>(got.size()));
        for (size_t i = 0; i < want.size(); ++i)
            if (got[i] != want[i]) {
                why << "beEncodeChunk sample " << i << " is " << got[i] << ", expected " << want[i];
                return;
            }
    }

    std::string describeCalls(uint32_t count) {
        std::string text = " (kinds:";
        for (uint32_t i = logged_; i < count && i < logged_ + 8; ++i) {
            FakeCall call{};
            fake_.getCall(i, &call);
            text += " " + std::to_string(call.kind) + "/" + std::to_string(call.result);
        }
        return text + ")";
    }

    bool checkDoubleIsClean() {
        if (bindDouble() && fake_.openStreams() != 0)
            return fail(std::to_string(fake_.openStreams()) +
                        " encoder streams left open before the library is released");
        return true;
    }

    bool plugInInfoIsRight(const PlugInInfo& info) {
        if (info.leadingWord != 1 || info.formatCount != 28 || info.trailingWord != 1 ||
            std::strcmp(info.displayName, "BladeEnc MP3 PlugIn for Movrane") != 0 ||
            std::strcmp(info.fileTypeName, "MP3 Audio file") != 0)
            return fail(std::string("PlugInInfo holds \"") + info.displayName + "\", \"" +
                        info.fileTypeName + "\"");
        return true;
    }

    bool formatInfoIsRight(int32_t index, const FormatInfo& info) {
        const std::string description = std::to_string(oracle::bitrateOf(index)) + " kBit/sec, " +
                                        (index % 2 == 0 ? "Stereo" : "Mono");
        if (description != info.description || std::memcmp(info.extension, "MP3", 4) != 0 ||
            info.bytesPerSecond != oracle::bitrateOf(index) * 128)
            return fail(std::string("FormatInfo for ") + std::to_string(index) + " holds \"" +
                        info.description + "\", " + std::to_string(info.bytesPerSecond));
        return true;
    }

    bool untouched(const void* record, size_t size) {
        for (size_t i = 0; i < size; ++i)
            if (static_cast<const uint8_t*>(record)[i] != 0xA5)
                return fail("a refused query wrote byte " + std::to_string(i) + " of its record");
        return true;
    }

    // ---- the story of a failure ----

    void note(const std::string& what) {
        if (printTrace_)
            std::printf("  %s\n", what.c_str()), std::fflush(stdout);
        trace_.push_back(what);
        if (trace_.size() > 12)
            trace_.erase(trace_.begin());
    }

    bool fail(const std::string& why) {
        why_ = why;
        return false;
    }

    std::string story() const {
        std::string text = "sequence seed " + std::to_string(seed_) + ": " + why_ +
                           "\n  replay: VANTREL_MODEL_SEED=" + std::to_string(seed_) +
                           " VANTREL_MODEL_SEQUENCES=1\n  last calls:";
        for (const std::string& step : trace_)
            text += "\n    " + step;
        return text;
    }

    const PlugInExports& api() const { return plugIn_.api(); }

    SeededRandom random_;
    uint64_t seed_;
    Totals& totals_;
    PlugInUnderTest& plugIn_;
    ScratchFolder& folder_;
    ScratchRegistryKey& settingsKey_;
    HKEY readOnlyKey_;
    MessageBoxCatcher& catcher_;
    SettingsModel& settings_;
    HostModel model_;
    FakeEncoderControl fake_{};
    uint32_t logged_ = 0;
    uint32_t fileCounter_ = 0;
    const bool printTrace_ = optionFromEnvironment("VANTREL_MODEL_TRACE", 0) != 0;
    std::map<int, OpenStream> open_;
    std::vector<std::string> trace_;
    std::string why_;
};

TEST(HostModel, RandomSequencesAgreeWithTheModel) {
    const SeededRun run = seededRun("model", "VANTREL_MODEL_SEED", kDefaultSeed,
                                    "VANTREL_MODEL_SEQUENCES", kDefaultSequences, "sequences");
    const uint64_t seed = run.seed;
    const uint64_t sequences = run.count;
    Totals totals;
    ModelWorld world;
    const DWORD started = GetTickCount();
    for (uint64_t i = 0; i < sequences; ++i) {
        std::string failure;
        ModelSequence sequence(seed + i, world, totals);
        ASSERT_TRUE(sequence.run(failure)) << failure;
        if ((i + 1) % 500 == 0)
            std::printf("model: %llu sequences agree (%lu ms)\n",
                        static_cast<unsigned long long>(i + 1), GetTickCount() - started);
    }
    std::printf("model: %llu sequences, %llu host calls, %llu encoder calls, %llu message boxes, "
                "%llu streams, %llu file bytes compared\n",
                static_cast<unsigned long long>(totals.sequences),
                static_cast<unsigned long long>(totals.hostCalls),
                static_cast<unsigned long long>(totals.encoderCalls),
                static_cast<unsigned long long>(totals.boxes),
                static_cast<unsigned long long>(totals.streams),
                static_cast<unsigned long long>(totals.fileBytes));
}

} // namespace
