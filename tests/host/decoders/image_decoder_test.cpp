// FLAC and WavPack images decoded as the host rips them: each track's run of
// frames, reached by seeking, byte for byte the numbered PCM the images were
// made from; damage (a flipped byte, a cut, a signature that does not match)
// fails the run it lies in, saying where, and leaves the others exact; other
// formats and lossy files refused with what they are.
#include "decoders/image_input.h"
#include "decoders/flac_pcm_reader.h"
#include "decoders/wavpack_pcm_reader.h"

#include "support/image_fixtures.h"
#include "support/scratch_folder.h"
#include "support/wav_builder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// ok turns true only when the run was read to its end. After a failure, bytes still holds what was
// delivered before it, and signatureChecked keeps its default.
struct Decoded {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string error;
    bool signatureChecked = false;
};

// The whole run, `capacity` frames a read, as the encode job reads.
template <typename Reader>
Decoded decode(const std::string& path, uint64_t first, uint64_t count, size_t capacity = 588) {
    // The reader is limited to the run from first for count frames, so the loop below needs no
    // count of its own and trusts the reader to stop.
    Reader reader(path, first, count);
    Decoded run;
    std::vector<uint32_t> frames(capacity);
    for (;;) {
        size_t got = 0;
        const Outcome read = reader.read(frames.data(), frames.size(), got);
        if (!read.ok) {
            run.error = read.error;
            return run;
        }
        // A successful read of zero frames is the end of the run. Short reads are not: whatever
        // got says is taken, and the loop goes on.
        if (got == 0)
            break;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(frames.data());
        // A frame is one 32-bit word holding both 16-bit channels, hence 4 bytes each. Only got
        // frames are copied, since the rest of the buffer may hold an earlier read.
        run.bytes.insert(run.bytes.end(), bytes, bytes + got * 4);
    }
    run.ok = true;
    // Asked after the end has been reached, because an MD5 over the audio is complete only once
    // the last frame has gone through it.
    run.signatureChecked = reader.signatureChecked();
    return run;
}

// The disc's PCM from `first` for `count` frames.
std::vector<uint8_t> discPcm(uint64_t first, uint64_t count) {
    // Static, so the disc's PCM is generated once and shared by all later calls.
    static const std::vector<uint8_t> disc = numberedPcm(kFixtureDiscFrames, kFixtureDiscSeed);
    return {disc.begin() + static_cast<long>(first * 4),
            disc.begin() + static_cast<long>((first + count) * 4)};
}

// Reads the three tracks and then the whole disc, each with a fresh reader, so each track start
// has to be reached by seeking and not by reading on from the track before.
template <typename Reader> void expectTracksExact(const std::string& path, size_t capacity) {
    for (size_t t = 0; t < 3; ++t) {
        const uint64_t first = kFixtureTrackStarts[t], count = fixtureTrackEnd(t) - first;
        const Decoded run = decode<Reader>(path, first, count, capacity);
        ASSERT_TRUE(run.ok) << path << " track " << t + 1 << ": " << run.error;
        // Compared with == inside EXPECT_TRUE so that a mismatch does not print both byte vectors,
        // which run to hundreds of thousands of bytes.
        EXPECT_TRUE(run.bytes == discPcm(first, count))
            << path << " track " << t + 1 << ", " << capacity << " frames a read";
        EXPECT_FALSE(run.signatureChecked) << "a track is not the whole file";
    }
    // Only a run covering the file from its first frame to its last can be held against the stored
    // MD5, so this is the one that must report signatureChecked.
    const Decoded whole = decode<Reader>(path, 0, kFixtureDiscFrames, capacity);
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_TRUE(whole.bytes == discPcm(0, kFixtureDiscFrames));
    EXPECT_TRUE(whole.signatureChecked) << path << ": the whole file, its MD5 checked";
}

TEST(FlacDecoding, EachTrackOfAnImageIsExactWhereverItStarts) {
    // The result must not depend on how the caller slices its reads: 588 frames are one CD sector,
    // 1 is the smallest read, and 10000 is no multiple of a sector.
    for (size_t capacity : {size_t{588}, size_t{1}, size_t{10000}})
        expectTracksExact<FlacPcmReader>(imageFixturePath("block.flac"), capacity);
    // Without a seek table libFLAC searches the file through the reader's callbacks.
    expectTracksExact<FlacPcmReader>(imageFixturePath("noseek.flac"), 588);
    const Decoded plain = decode<FlacPcmReader>(imageFixturePath("plain.flac"), 0, 44100);
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_TRUE(plain.bytes == numberedPcm(44100, 5));
    EXPECT_TRUE(plain.signatureChecked);
}

TEST(WavPackDecoding, EachTrackOfAnImageIsExactAlsoWithItsCorrectionFile) {
    // Only the .wv path is handed over, so for the hybrid file the reader has to find the
    // correction file itself; without it the samples would not be exact.
    for (const char* name : {"disc.wv", "hybrid.wv"})
        expectTracksExact<WavPackPcmReader>(imageFixturePath(name), 588);
    ImageInput input;
    const Outcome opened = openImageInput(imageFixturePath("hybrid.wv"), input);
    ASSERT_TRUE(opened.ok) << "lossless with its correction file: " << opened.error;
    EXPECT_EQ(imageFixturePath("hybrid.wvc"), input.correctionPath);
}

// A copy of a fixture in the scratch folder, changed by `damage`.
template <typename Damage>
std::string damagedCopy(const ScratchFolder& scratch, const std::string& name, Damage damage) {
    // Damages a copy and leaves the fixture as it was for other tests. The copy keeps the
    // fixture's name.
    std::vector<uint8_t> bytes = readFileBytes(imageFixturePath(name));
    damage(bytes);
    const std::string path = scratch.file(name);
    writeFileBytes(path, bytes);
    return path;
}

// The last track fails, naming the file and a place inside it; the others
// are exact.
template <typename Reader>
void expectOnlyTheLastTrackFails(const std::string& path, const char* why) {
    // The tracks before the damage are read from the same damaged file and must still be exact, so
    // opening it must not fail as a whole.
    for (size_t t = 0; t < 2; ++t) {
        const uint64_t first = kFixtureTrackStarts[t], count = fixtureTrackEnd(t) - first;
        const Decoded run = decode<Reader>(path, first, count);
        ASSERT_TRUE(run.ok) << path << " track " << t + 1 << ": " << run.error;
        EXPECT_TRUE(run.bytes == discPcm(first, count)) << path << " track " << t + 1;
    }
    const Decoded last =
        decode<Reader>(path, kFixtureTrackStarts[2], kFixtureDiscFrames - kFixtureTrackStarts[2]);
    ASSERT_FALSE(last.ok) << path;
    // Finding the text at position 0 means the message begins with the path.
    EXPECT_EQ(0u, last.error.find(path + " cannot be decoded at sample ")) << last.error;
    EXPECT_NE(std::string::npos, last.error.find(why)) << last.error;
    // Skips the 7 characters of "sample " and reads the digits after it. The position counts from
    // the start of the file, not of the track, which is why it is compared with the track's start
    // and the disc's end.
    const uint64_t at = std::stoull(last.error.substr(last.error.find("sample ") + 7));
    EXPECT_GE(at, kFixtureTrackStarts[2]) << last.error;
    EXPECT_LT(at, kFixtureDiscFrames) << last.error;
    // The disc's 308700 frames last 7 seconds at 44100 Hz, so a time inside it starts with 0:0
    // whatever the exact place.
    EXPECT_NE(std::string::npos, last.error.find("(0:0")) << "and its time: " << last.error;
}

// A flipped byte and a cut, each in a copy of the image.
template <typename Reader> void expectDamageFoundWhereItIs(const std::string& name) {
    // Each kind of damage gets its own scratch folder, because both copies carry the same file
    // name.
    ScratchFolder flipped;
    expectOnlyTheLastTrackFails<Reader>(damagedCopy(flipped, name, flipLateByte),
                                        "(the audio is damaged");
    ScratchFolder cut;
    expectOnlyTheLastTrackFails<Reader>(damagedCopy(cut, name, cutLate),
                                        "ends there, before the 308700 frames it says it holds "
                                        "(it is cut short)");
}

TEST(FlacDecoding, DamageFailsTheTrackItIsInAndSaysWhere) {
    expectDamageFoundWhereItIs<FlacPcmReader>("block.flac");
}

TEST(WavPackDecoding, DamageFailsTheTrackItIsInAndSaysWhere) {
    expectDamageFoundWhereItIs<WavPackPcmReader>("disc.wv");
}

TEST(FlacDecoding, AWholeFileThatDoesNotMatchItsSignatureFailsBeforeItsEnd) {
    ScratchFolder scratch;
    // STREAMINFO's MD5 starts 18 bytes into its body, after the signature and block header.
    const std::string path = damagedCopy(
        scratch, "plain.flac", [](std::vector<uint8_t>& bytes) { bytes[4 + 4 + 18] ^= 1; });
    // Only the stored signature was changed; the audio frames are intact. The mismatch can thus be
    // noticed only after all of them have been decoded.
    const Decoded whole = decode<FlacPcmReader>(path, 0, 44100);
    EXPECT_FALSE(whole.ok);
    EXPECT_NE(std::string::npos, whole.error.find("does not match the MD5 signature"))
        << whole.error;
    // The reader must keep back some frames until the MD5 is known, so a caller that counts frames
    // cannot take the file for complete: fewer than 44100 * 4 = 176400 bytes arrive.
    EXPECT_TRUE(whole.bytes.size() < 44100 * 4) << "the last frames are held back";
    // Frames 100 to 44099 reach the file's end but miss its start, so no MD5 of the whole can be
    // formed and the wrong signature goes unnoticed.
    const Decoded part = decode<FlacPcmReader>(path, 100, 44000);
    EXPECT_TRUE(part.ok) << "a part is checked by its frames' CRCs alone: " << part.error;
}

TEST(ImageInput, ToldByTheirBytesAndRefusedForWhatTheyAre) {
    ScratchFolder scratch;
    const std::string flacNamedWav = scratch.file("flac named.wav");
    writeFileBytes(flacNamedWav, readFileBytes(imageFixturePath("plain.flac")));
    // The first entry is FLAC data under a .wav name: the content decides, not the extension. Both
    // a WAV file and a missing one give None, so the format alone does not tell them apart.
    const struct {
        std::string path;
        ImageFormat format;
    } formats[] = {
        {flacNamedWav, ImageFormat::Flac},
        {imageFixturePath("disc.wv"), ImageFormat::WavPack},
        {imageFixturePath("disc.wav"), ImageFormat::None},
        {scratch.file("missing.flac"), ImageFormat::None},
    };
    for (const auto& c : formats) {
        ImageInput input;
        // The outcome is left aside here, since some of these files are meant to be refused; only
        // the format found is compared.
        openImageInput(c.path, input);
        EXPECT_EQ(c.format, input.format) << c.path;
    }
    // A file that cannot be read is not one of neither format: it says why.
    ImageInput missing;
    // readable is what separates a file that could not be opened from one that was read and is of
    // neither format.
    const Outcome unread = openImageInput(scratch.file("missing.flac"), missing);
    EXPECT_FALSE(unread.ok);
    EXPECT_FALSE(missing.readable);
    EXPECT_EQ(0u, unread.error.find("cannot read " + scratch.file("missing.flac") + ": "))
        << unread.error;

    // The first case pins the whole message, including the sox command with the file's full path,
    // because users are meant to copy it. The others check only the part that differs.
    const struct {
        const char* name;
        std::string errorPart;
    } refusals[] = {
        {"bits24.flac", "bits24.flac is FLAC of 24-bit stereo at 44100 Hz; Vantrel takes 16-bit "
                        "stereo at 44100 Hz. Convert it first, for example with sox: sox \"" +
                            imageFixturePath("bits24.flac") +
                            "\" -b 16 -c 2 -r 44100 -e signed-integer converted.flac"},
        {"mono.flac", "is FLAC of 16-bit mono at 44100 Hz"},
        {"rate48.flac", "is FLAC of 16-bit stereo at 48000 Hz"},
        {"lossy.wv", "lossy.wv is lossy WavPack (a hybrid file without its correction file "
                     "lossy.wvc beside it)"},
        {"disc.wav", "disc.wav is neither a FLAC nor a WavPack file"},
    };
    for (const auto& c : refusals) {
        ImageInput input;
        const Outcome opened = openImageInput(imageFixturePath(c.name), input);
        EXPECT_FALSE(opened.ok) << c.name;
        EXPECT_NE(std::string::npos, opened.error.find(c.errorPart))
            << c.name << ": the error was \"" << opened.error << "\"";
    }
}

TEST(ImageInput, TheSheetOfAnImageWithItsTexts) {
    // A sheet may come from a tag's text or from FLAC's own CUESHEET block. An image with neither
    // still gets a sheet, with a single track for the whole file and the texts from its tags, and
    // kind stays None.
    const struct {
        const char* name;
        EmbeddedSheetKind kind;
        size_t tracks;
        const char* firstTitle;
        const char* performer;
    } cases[] = {
        {"tagged.flac", EmbeddedSheetKind::TagText, 3, "One", "The Band"},
        {"block.flac", EmbeddedSheetKind::CueSheetBlock, 3, "First", "Block Band"},
        {"disc.wv", EmbeddedSheetKind::TagText, 3, "One", "The Band"},
        {"plain.flac", EmbeddedSheetKind::None, 1, "Only", "Solo"},
    };
    for (const auto& c : cases) {
        ImageInput input;
        const Outcome opened = openImageInput(imageFixturePath(c.name), input);
        ASSERT_TRUE(opened.ok) << opened.error;
        CueSheet sheet;
        EmbeddedSheetKind kind = EmbeddedSheetKind::None;
        // Works from what openImageInput gathered in input, so the image has to be opened
        // successfully first.
        const Outcome made = imageSheet(input, sheet, kind);
        ASSERT_TRUE(made.ok) << c.name << ": " << made.error;
        EXPECT_EQ(c.kind, kind) << c.name;
        // The sheet's FILE entry carries the bare file name, without the folder the image was
        // opened from.
        EXPECT_EQ(c.name, sheet.files[0].name);
        ASSERT_EQ(c.tracks, sheet.tracks.size()) << c.name;
        EXPECT_EQ(c.firstTitle, sheet.tracks[0].title) << c.name;
        EXPECT_EQ(c.performer, sheet.performer) << c.name;
        // plain.flac is the one image here that is not the three-track disc; it holds one second,
        // 44100 frames.
        EXPECT_EQ(std::string(c.name) == "plain.flac" ? 44100 : kFixtureDiscFrames, input.frames);
        EXPECT_TRUE(input.hasSignature) << c.name;
    }
}

} // namespace
