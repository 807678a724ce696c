// The driving half of the model test: seeded sequences of legal host calls
// (module load states, up to four streams at once, blocks of any size,
// random settings, scripted encoder results, odd outputs and chunk sizes,
// bad handles), each made on the real Vantrel.dll and on HostModel, and
// handed to ModelComparator.
#include "reliability/model_driver.h"

#include "cd_audio.h"
#include "encoder/entry_points.h"
#include "reliability/model_comparator.h"
#include "support/oracle.h"

#include <climits>
#include <cstring>
#include <sstream>

namespace {

// Eight non-zero results. The callers pick one with below(8), so that bound must follow the length
// of this array.
constexpr int32_t kEncoderFailures[] = {1, 2, 3, 4, 5, -1, 77, INT_MIN};
const HKEY kUnusableKey = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x0BADC0DE));

// The folders of the double that lack the library or one entry point.
const std::vector<std::string>& incompleteVariants() {
    // Built once, on first use: "missing" followed by one "without-" name for each encoder entry
    // point.
    static const std::vector<std::string> variants = [] {
        std::vector<std::string> names = {"missing"};
        for (const char* entryPoint : kEncoderEntryPointNames)
            names.push_back(std::string("without-") + entryPoint);
        return names;
    }();
    return variants;
}

// A stream record that is not the module's own; only its plug-in number is read.
struct ForeignStream {
    uint32_t plugInNumber;
    uint8_t rest[64];
};

// Plays one sequence against a model and comparator of its own, while the plug-in, folder and
// registry key are shared with other sequences through the world. A step draws its inputs, gets
// the model's expectation and makes the host call, then adds a note and compares. Choices come
// from random_, so adding, removing or reordering a draw changes what an existing seed plays.
class ModelSequence {
  public:
    ModelSequence(uint64_t seed, ModelWorld& world, ModelTotals& totals)
        : random_(seed), seed_(seed), plugIn_(world.plugIn), folder_(world.folder),
          settingsKey_(world.settingsKey), readOnlyKey_(world.readOnlyKey),
          settings_(world.settings), check_(seed, world.catcher, totals) {}

    // Runs the whole sequence; on the first disagreement returns its story.
    bool run(std::string& failure) {
        if (!plugIn_.loaded()) {
            failure = "Vantrel.dll did not load: " + plugIn_.error();
            return false;
        }
        check_.note("sequence seed " + std::to_string(seed_));
        // Each sequence starts from an empty key, so that it replays alone.
        for (int i = 0; i < kSettingCount; ++i) {
            // The return value is ignored, because a setting that is already absent is just as
            // good. The model's copy is reset alongside it, so that key and model start equal.
            RegDeleteValueA(settingsKey_.key(), kSettingNames[i]);
            settings_.values[i] = SettingValue{};
        }
        // Between 10 and 59 steps.
        const uint32_t steps = 10 + random_.below(50);
        bool ok = true;
        for (uint32_t step = 0; ok && step < steps; ++step)
            ok = randomStep();
        // Streams are closed before the module, since closePlugInDll() fails the sequence if a
        // stream is still open at the last release.
        while (ok && !open_.empty())
            ok = closeStream(open_.begin()->first);
        // Loops because MVR_InitPlugInDLL may have succeeded several times, and each success needs
        // its own close.
        while (ok && model_.loaded())
            ok = closePlugInDll();
        if (!ok)
            failure = check_.story();
        ++check_.totals().sequences;
        return ok;
    }

  private:
    // What the driver remembers about a stream until its close. The place decides whether there is
    // a file whose bytes can be compared then.
    struct OpenStream {
        StreamHandle slot;
        std::string path;
        OutputPlace place;
    };

    bool randomStep() {
        const uint32_t roll = random_.below(100);
        // While nothing is loaded, most rolls load the module. The remaining 30 in 100 make calls
        // out of order on purpose: a set-up, a query or a close without a load.
        if (!model_.loaded()) {
            if (roll < 70)
                return initPlugInDll();
            if (roll < 80)
                return initStream();
            if (roll < 90)
                return queries();
            return closePlugInDll();
        }
        // The limits are cumulative, and a roll whose extra condition fails falls through to the
        // next test that fits. With four streams open, a roll of 10 becomes a write; with none
        // open, a roll of 50 ends up as a query.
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
        // The last load is given up only when no stream is open; otherwise the step becomes a
        // query.
        if (model_.loadCount() > 1 || open_.empty())
            return closePlugInDll();
        return queries();
    }

    int randomOpenStream() {
        // open_ must not be empty; randomStep() checks that before calling.
        auto it = open_.begin();
        std::advance(it, random_.below(static_cast<uint32_t>(open_.size())));
        return it->first;
    }

    // ---- the calls ----

    bool initPlugInDll() {
        bool complete = true;
        // Only a call that really loads the library can meet an incomplete one, so a variant is
        // chosen only while the model is unloaded, in 20 of 100 cases.
        if (!model_.loaded() && random_.percent(20)) {
            const std::vector<std::string>& variants = incompleteVariants();
            const std::string variant =
                variants[random_.below(static_cast<uint32_t>(variants.size()))];
            PlugInUnderTest::useEncoderVariant(variant);
            complete = false;
            check_.note("library variant " + variant);
        }
        const bool wasLoaded = model_.loaded();
        const Expectation expected = model_.initPlugInDll(complete);
        const int32_t result = api().initPlugInDll();
        // Put back straight after the call, so the chosen variant affects this load attempt alone.
        PlugInUnderTest::useEncoderVariant("complete");
        check_.note("MVR_InitPlugInDLL");
        // Must come before compare(), which reads the log from logged_ onwards. A repeated load
        // keeps the same library and the same log, so the position stays where it is.
        if (!wasLoaded && result == 1)
            check_.libraryReloaded();
        return check_.compare(expected, result);
    }

    bool closePlugInDll() {
        // A load count of 1 means this call releases the library, so open streams have to be
        // looked for now.
        if (model_.loadCount() == 1 && !check_.checkDoubleIsClean())
            return false;
        const Expectation expected = model_.closePlugInDll();
        const int32_t result = api().closePlugInDll();
        check_.note("MVR_ClosePlugInDLL");
        const bool ok = check_.compare(expected, result);
        // Done after compare(), which still needs the old log position if the library stayed
        // loaded.
        if (!model_.loaded())
            check_.libraryReloaded();
        return ok;
    }

    bool queries() {
        // Half the picks are 0, and the others are numbers close to it or at the far end of the
        // range.
        const int32_t numbers[] = {0, 0, 0, 1, -1, INT_MIN};
        const int32_t number = numbers[random_.below(6)];
        switch (random_.below(3)) {
        case 0: {
            PlugInInfo info;
            // Fills the record with the pattern that untouched() looks for, padding included.
            std::memset(&info, 0xA5, sizeof info);
            const int32_t result = api().getPlugInInfo(number, &info);
            check_.note("MVR_GetPlugInInfo(" + std::to_string(number) + ")");
            if (!check_.compare(model_.query(number), result))
                return false;
            return result == 1 ? check_.plugInInfoIsRight(info)
                               : check_.untouched(&info, sizeof info);
        }
        case 1: {
            // Valid indices run from 0 to 27. The list covers both ends, the values just outside
            // them, some from the middle and one random valid index.
            const int32_t indices[] = {
                0, 1, 16, 17, 26, 27, -1, 28, INT_MAX, static_cast<int32_t>(random_.below(28))};
            const int32_t index = indices[random_.below(10)];
            FormatInfo info;
            std::memset(&info, 0xA5, sizeof info);
            const int32_t result = api().getFormatInfo(number, index, &info);
            check_.note("MVR_GetFormatInfo(" + std::to_string(number) + ", " +
                        std::to_string(index) + ")");
            // The result is compared before the record, because the result decides whether the
            // record should be filled in or left alone.
            if (!check_.compare(model_.getFormatInfo(number, index), result))
                return false;
            return result == 1 ? check_.formatInfoIsRight(index, info)
                               : check_.untouched(&info, sizeof info);
        }
        default: {
            // Only calls the model refuses: a dialog that really opened would wait here.
            if (model_.query(number).result != 0)
                return true;
            check_.note("refused dialogs(" + std::to_string(number) + ")");
            // Each dialog call gets its own compare(), so boxes and encoder calls are checked
            // separately for the two.
            if (!check_.compare(model_.query(number), api().displayAboutDlg(nullptr, number)))
                return false;
            return check_.compare(
                model_.query(number),
                api().displayAdvancedConfigDlg(nullptr, number, 7, settingsKey_.key()));
        }
        }
    }

    bool badHandles() {
        StreamHandle nullSlot = nullptr;
        ForeignStream foreign{};
        // Between 1 and 1000, so the foreign record never carries plug-in number 0.
        foreign.plugInNumber = 1 + random_.below(1000);
        StreamHandle foreignSlot = reinterpret_cast<StreamHandle>(&foreign);
        const uint32_t frames[4] = {};
        // The expectations come from static HostModel functions: a bad handle belongs to no
        // stream, so no stream state of the model is involved.
        switch (random_.below(4)) {
        case 0:
            check_.note("MVR_WriteBuffer(null handle)");
            return check_.compare(HostModel::writeBufferWithNullHandle(),
                                  api().writeBuffer(&nullSlot, 4, frames));
        case 1:
            check_.note("MVR_WriteBuffer(foreign stream)");
            return check_.compare(HostModel::writeBufferWithForeignStream(),
                                  api().writeBuffer(&foreignSlot, 4, frames));
        case 2:
            check_.note("MVR_CloseStream(null handle)");
            return check_.compare(HostModel::closeStreamWithBadHandle(),
                                  api().closeStream(&nullSlot));
        default:
            check_.note("MVR_CloseStream(foreign stream)");
            return check_.compare(HostModel::closeStreamWithBadHandle(),
                                  api().closeStream(&foreignSlot));
        }
    }

    bool initStream() {
        // Settings stay as they are until the next change, so several streams may be set up with
        // the same ones.
        if (random_.percent(30))
            randomiseSettings();
        HKEY key = settingsKey_.key();
        // A copy, so that marking the key unusable below affects this call only and settings_
        // keeps describing the registry.
        SettingsModel settings = settings_;
        const uint32_t keyRoll = random_.below(100);
        if (keyRoll < 5) {
            // The model's settings are not altered here, so a read-only key is expected to give
            // the same outcome as a writable one.
            key = readOnlyKey_;
        } else if (keyRoll < 10) {
            key = kUnusableKey;
            settings.keyUsable = false;
        }

        // In 3 of 100 calls the plug-in number is 1 or -1 instead of 0.
        const int32_t number = random_.percent(3) ? (random_.percent(50) ? 1 : -1) : 0;
        const int32_t oddIndices[] = {-1, 28, INT_MAX, INT_MIN};
        const int32_t formatIndex = random_.percent(3) ? oddIndices[random_.below(4)]
                                                       : static_cast<int32_t>(random_.below(28));
        // Even indices are stereo. The remainder of -1 is -1 and so counts as mono, while 28 and
        // INT_MIN count as stereo.
        const bool stereo = formatIndex % 2 == 0;

        const uint32_t placeRoll = random_.below(100);
        const OutputPlace place = placeRoll < 85   ? OutputPlace::File
                                  : placeRoll < 95 ? OutputPlace::DiskFull
                                                   : OutputPlace::MissingFolder;
        std::string path;
        // Six names are used in turn, so later streams often write over a file left by an earlier
        // one. The seventh draw, with the counter at 6, gives track0.mp3 again.
        if (place == OutputPlace::File)
            path = folder_.file("track" + std::to_string(fileCounter_++ % 6) + ".mp3");
        else if (place == OutputPlace::DiskFull)
            path = "Z:\\dev\\full";
        else
            path = folder_.file("no such folder\\track.mp3");
        // Two open streams must not share a file, or the byte comparison at close would be
        // meaningless. The counter makes the replacement name new within the sequence, so one pass
        // over the map is enough.
        for (const auto& entry : open_)
            if (entry.second.path == path && place == OutputPlace::File)
                path = folder_.file("track-extra" + std::to_string(fileCounter_++) + ".mp3");

        uint32_t chunk = 0;
        uint32_t outputSize = 0;
        // Drawn whether or not a double is loaded; the values are passed on only if one is.
        chooseInitOutputs(stereo, place, chunk, outputSize);
        // The double and the model must get the same sizes, since the model works out its expected
        // encoder calls from them.
        if (check_.bindDouble()) {
            check_.fake().setExactInitOutputs(chunk, outputSize);
            model_.setExactInitOutputs(chunk, outputSize);
        }
        // In 6 of 100 set-ups the encoder is told to refuse the stream.
        if (random_.percent(6))
            script(kFakeInitStream, kEncoderFailures[random_.below(8)]);

        TrackTagInfo track = randomTrack();
        // Sometimes the target already holds 1 to 3000 random bytes, which lets the checks below
        // tell a file that was emptied or kept from one that was never there.
        if (place == OutputPlace::File && random_.percent(20)) {
            std::vector<uint8_t> junk(1 + random_.below(3000));
            for (uint8_t& byte : junk)
                byte = static_cast<uint8_t>(random_.next());
            writeFileBytes(path, junk);
        }
        // Recorded before the host call, because the failure checks compare the file with its
        // earlier state.
        const bool existed = place == OutputPlace::File && fileExists(path);
        const std::vector<uint8_t> before = existed ? readFileBytes(path) : std::vector<uint8_t>{};

        int streamId = -1;
        // The model also assigns streamId, the key under which the stream is kept in open_.
        const Expectation expected =
            model_.initStream(number, formatIndex, settings, track, place, streamId);
        // A recognisable value placed in the handle variable beforehand, so that a write to it by
        // a failed set-up can be noticed.
        StreamHandle slot = reinterpret_cast<StreamHandle>(static_cast<uintptr_t>(0x5107));
        const int32_t result =
            api().initStream(path.c_str(), number, formatIndex, key, &track, &slot);
        std::ostringstream what;
        what << "MVR_InitStream(" << path << ", " << number << ", format " << formatIndex
             << ", chunk " << chunk << ", output size " << outputSize << ")";
        check_.note(what.str());
        if (!check_.compare(expected, result))
            return false;
        // A non-zero result is a failed set-up, and one the model expected, since compare() has
        // already passed. It must leave no traces: the handle variable, an existing file's bytes
        // and the absence of a file are all checked.
        if (result != 0) {
            if (slot != reinterpret_cast<StreamHandle>(static_cast<uintptr_t>(0x5107)))
                return check_.fail("a failed set-up changed the host's handle variable");
            if (place == OutputPlace::File) {
                if (existed && readFileBytes(path) != before)
                    return check_.fail("a failed set-up changed an existing file");
                if (!existed && fileExists(path))
                    return check_.fail("a failed set-up left a file behind");
            }
            return true;
        }
        // Whatever the file held before, a successful set-up has to leave it with no bytes.
        if (place == OutputPlace::File && !readFileBytes(path).empty())
            return check_.fail("set-up did not leave an empty file");
        open_[streamId] = OpenStream{slot, path, place};
        ++check_.totals().streams;
        return true;
    }

    bool writeBuffer(int streamId) {
        OpenStream& stream = open_.at(streamId);
        const int32_t frameCount = randomFrameCount(streamId);
        // Holds at least one frame, so data() points at real storage even when the count is zero
        // or negative.
        std::vector<uint32_t> frames(frameCount > 0 ? static_cast<size_t>(frameCount) : 1);
        for (uint32_t& frame : frames)
            frame = randomFrame();
        // Queues zero to two successful chunk results and then a failure, so that the error can
        // strike the first, second or third chunk. A draw of 2 queues 0, 0 and then the failure.
        if (random_.percent(4)) {
            for (uint32_t i = random_.below(3); i > 0; --i)
                script(kFakeEncodeChunk, 0);
            script(kFakeEncodeChunk, kEncoderFailures[random_.below(8)]);
        }
        const Expectation expected = model_.writeBuffer(streamId, frameCount, frames.data());
        const int32_t result = api().writeBuffer(&stream.slot, frameCount, frames.data());
        check_.note("MVR_WriteBuffer(stream " + std::to_string(streamId) + ", " +
                    std::to_string(frameCount) + " frames)");
        return check_.compare(expected, result);
    }

    bool closeStream(int streamId) {
        // A copy, because the entry is erased from open_ below while its slot, path and place are
        // still needed.
        const OpenStream stream = open_.at(streamId);
        const int failures[] = {kFakeEncodeChunk, kFakeDeinitStream, kFakeCloseStream};
        // Each kind is drawn separately, so one close can meet several failures.
        for (int kind : failures)
            if (random_.percent(8))
                script(kind, kEncoderFailures[random_.below(8)]);
        // The flush output has from 0 bytes up to twice the chunk's sample count, and no more than
        // 300. A chunk of 100 samples allows 0 to 200 bytes.
        std::vector<uint8_t> flush(
            random_.below(1 + std::min<uint32_t>(300, model_.chunkSamples(streamId) * 2)));
        for (uint8_t& byte : flush)
            byte = static_cast<uint8_t>(random_.next());
        if (check_.bindDouble()) {
            check_.fake().setFlushOutput(flush.data(), static_cast<uint32_t>(flush.size()));
            model_.setFlushOutput(flush);
        }

        std::vector<uint8_t> expectedBytes;
        const Expectation expected = model_.closeStream(streamId, expectedBytes);
        // The call gets its own copy of the handle, which is compared with the stored one
        // afterwards.
        StreamHandle slot = stream.slot;
        const int32_t result = api().closeStream(&slot);
        check_.note("MVR_CloseStream(stream " + std::to_string(streamId) + ")");
        // Removed whatever the result, so the stream is not written to or closed a second time.
        open_.erase(streamId);
        if (!check_.compare(expected, result))
            return false;
        if (slot != stream.slot)
            return check_.fail("MVR_CloseStream changed the host's handle variable");
        // The other places leave no file whose bytes could be compared.
        if (stream.place != OutputPlace::File)
            return true;
        if (fileHeldOpen(stream.path))
            return check_.fail("the closed stream's file is still open");
        const std::vector<uint8_t> actual = readFileBytes(stream.path);
        if (actual != expectedBytes) {
            // Finds the first differing byte. If one side is merely a shorter beginning of the
            // other, this is the shorter length.
            size_t first = 0;
            while (first < actual.size() && first < expectedBytes.size() &&
                   actual[first] == expectedBytes[first])
                ++first;
            return check_.fail("file " + stream.path + " holds " + std::to_string(actual.size()) +
                               " bytes, expected " + std::to_string(expectedBytes.size()) +
                               "; first difference at byte " + std::to_string(first));
        }
        check_.totals().fileBytes += actual.size();
        return true;
    }

    // ---- random inputs ----

    void chooseInitOutputs(bool stereo, OutputPlace place, uint32_t& chunk, uint32_t& outputSize) {
        const uint32_t roll = random_.below(100);
        // A sample takes two bytes, so half the buffer size in samples already gives an output of
        // a full buffer.
        if (place == OutputPlace::DiskFull) {
            // Every chunk's output is at least the stdio buffer: each write fails at once.
            chunk = kStdioBufferSize / 2 + 2 * random_.below(1000);
        } else if (roll < 10) {
            chunk = stereo ? 2304 : 1152;
        } else {
            // A stereo chunk is kept even, 2 to 600 samples, so that it holds whole frames; a mono
            // chunk may be any size from 1 to 600.
            chunk = stereo ? 2 * (1 + random_.below(300)) : 1 + random_.below(600);
        }
        // Twice the sample count plus 0 to 63 bytes: a chunk of 600 gives 1200 to 1263.
        outputSize = 2 * chunk + random_.below(64);
        // In 4 of 100 cases one value is replaced by an extreme one. outputSize was worked out
        // before this, so it still matches the earlier chunk.
        if (random_.percent(4)) {
            switch (random_.below(5)) {
            case 0:
                chunk = 0;
                break;
            case 1:
                // An odd count splits a stereo frame. Mono has no such case, so its chunk stays as
                // it was.
                chunk = stereo ? 2 * random_.below(300) + 1 : chunk;
                break;
            case 2:
                // Twice this is 0xFFFFFFFC, which still fits in 32 bits.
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
        // Block sizes are in frames. A stereo frame takes two samples, so the chunk's sample count
        // is halved.
        const uint32_t chunkFrames = model_.stereo(streamId) ? model_.chunkSamples(streamId) / 2
                                                             : model_.chunkSamples(streamId);
        const uint32_t roll = random_.below(100);
        if (roll < 5)
            return 0;
        if (roll < 10) {
            // Negative counts: -1, minus a sector, INT_MIN and a random one from -1 to -5000.
            const int32_t negative[] = {-1, -static_cast<int32_t>(kFramesPerSector), INT_MIN,
                                        -static_cast<int32_t>(random_.below(5000)) - 1};
            return negative[random_.below(4)];
        }
        if (roll < 30)
            return 1 + static_cast<int32_t>(random_.below(3));
        // One frame less than a chunk, exactly a chunk, or one more, where an error in carrying
        // frames over would show. A chunk of one frame could give 0 here, which the maximum lifts
        // to 1.
        if (roll < 45)
            return std::max<int32_t>(1, static_cast<int32_t>(chunkFrames) - 1 +
                                            static_cast<int32_t>(random_.below(3)));
        if (roll < 55)
            return kFramesPerSector; // a host's block
        // Up to a little over three chunks, capped at 20000 frames. With 100 frames to a chunk the
        // range is 1 to 305.
        return 1 +
               static_cast<int32_t>(random_.below(std::min<uint32_t>(3 * chunkFrames + 5, 20000)));
    }

    uint32_t randomFrame() {
        const uint16_t extremes[] = {0x8000, 0x7FFF, 0xFFFF, 0x0000, 0x0001, 0x8001};
        // In 12 of 100 frames both halves are taken from the limits of the 16-bit range and the
        // values around zero. Low half 0x7FFF with high half 0x8000 gives 0x80007FFF. The cast
        // before the shift keeps the arithmetic unsigned.
        if (random_.percent(12))
            return extremes[random_.below(6)] | static_cast<uint32_t>(extremes[random_.below(6)])
                                                    << 16;
        return static_cast<uint32_t>(random_.next());
    }

    void randomText(char* field) {
        const uint32_t roll = random_.below(10);
        // Two in ten texts are empty, three have up to 29 characters and five up to 259. With the
        // terminator, the field must have room for 260 bytes.
        const uint32_t length = roll < 2 ? 0 : roll < 5 ? random_.below(30) : random_.below(260);
        for (uint32_t i = 0; i < length; ++i)
            field[i] = static_cast<char>(1 + random_.below(255));
        field[length] = '\0';
    }

    TrackTagInfo randomTrack() {
        TrackTagInfo track{};
        const uint32_t sizes[] = {kTrackTagInfoSize, kTrackTagInfoSize,
                                  kTrackTagInfoSizeWithoutGenre, 0, 100000};
        // The stated size varies, but the fields below are filled in whatever it is.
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
            // The record was zeroed at the start, so the text is still terminated when
            // randomText() produced an empty one.
            track.genre[0] = '~'; // no genre name holds a tilde: this text gives 255
        }
        return track;
    }

    void randomiseSettings() {
        // Changes each setting in the registry and in settings_ together; a write to just one of
        // them would make the model expect the wrong encoder configuration.
        for (int i = 0; i < kSettingCount; ++i) {
            SettingValue& value = settings_.values[i];
            const char* name = kSettingNames[i];
            // Clears what the previous kind left behind. For a deleted value, this default is what
            // stands for absent.
            value = SettingValue{};
            switch (random_.below(8)) {
            case 0:
            case 1:
                RegDeleteValueA(settingsKey_.key(), name);
                break;
            case 2:
            case 3:
                value.kind = SettingKind::Dword;
                // Half the numbers are 0 or 1, the others any 32-bit value.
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
                // The model records only the kind, not the number, so its expectation cannot
                // depend on the value written here.
                settingsKey_.setQword(name, random_.next());
                break;
            default:
                value.kind = SettingKind::Binary;
                // Zero to six bytes, each 0, 1 or 2, so empty, short and all-zero data all occur.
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
        // Refreshes the control interface as well, which the call to fake() below depends on.
        if (!check_.bindDouble())
            return;
        check_.fake().pushResult(kind, result);
        model_.pushResult(kind, result);
    }

    const PlugInExports& api() const { return plugIn_.api(); }

    SeededRandom random_;
    uint64_t seed_;
    PlugInUnderTest& plugIn_;
    ScratchFolder& folder_;
    ScratchRegistryKey& settingsKey_;
    HKEY readOnlyKey_;
    // Mirrors what the settings key holds, and must change whenever the key does.
    SettingsModel& settings_;
    HostModel model_;
    ModelComparator check_;
    uint32_t fileCounter_ = 0;
    // Keyed by the model's stream number and not by the handle, so a random pick does not depend
    // on handle values, which may differ from run to run.
    std::map<int, OpenStream> open_;
};

} // namespace

// Opens the second handle from settingsKey, which must therefore be constructed first.
ModelWorld::ModelWorld() : readOnlyKey(settingsKey.openReadOnly()) {}

ModelWorld::~ModelWorld() {
    // Runs before the members are destroyed, so the read-only handle is closed while settingsKey
    // still exists.
    RegCloseKey(readOnlyKey);
}

bool runModelSequence(uint64_t seed, ModelWorld& world, ModelTotals& totals, std::string& failure) {
    // A new ModelSequence for each seed gives it a fresh model, log position and trace. failure is
    // written only when the sequence returns false.
    ModelSequence sequence(seed, world, totals);
    return sequence.run(failure);
}
