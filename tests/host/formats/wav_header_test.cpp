// The WAV header reader on sound, odd and broken files, built byte by byte.
#include "support/wav_builder.h"
#include "formats/wav_header.h"

#include <gtest/gtest.h>

namespace {

// Passes the vector's full length, so the reader sees all bytes of the file. The tests that hand
// over just a header and name the file's size separately call parseWav directly with four
// arguments.
Outcome parse(const std::vector<uint8_t>& file, WavInfo& info) {
    return parseWav(file.data(), file.size(), info);
}

// The smallest usual layout: 12 bytes of RIFF header, 8 + 16 of fmt and the 8-byte data header put
// the audio at byte 44. Ten frames of 4 bytes make the 40 data bytes.
TEST(WavReader, CanonicalCdAudio) {
    const auto pcm = numberedPcm(10);
    const auto file = WavBuilder().fmt(1, 2, 44100, 16).data(pcm).bytes();
    WavInfo info;
    const Outcome result = parse(file, info);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(info.isCdAudio());
    EXPECT_EQ(44u, info.dataOffset);
    EXPECT_EQ(40u, info.dataBytes);
    EXPECT_EQ("", result.warningText());
}

TEST(WavReader, SkipsOtherChunksWithTheirPadByte) {
    // An odd-sized chunk before fmt and one between fmt and data.
    const auto file = WavBuilder()
                          .chunk("junk", {1, 2, 3})
                          .fmt(1, 2, 44100, 16)
                          .chunk("LIST", {'I', 'N', 'F', 'O', 'x'})
                          .data(numberedPcm(3))
                          .bytes();
    WavInfo info;
    const Outcome result = parse(file, info);
    ASSERT_TRUE(result.ok) << result.error;
    // RIFF header 12, junk 8 + 3 and a pad byte, fmt 24, LIST 8 + 5 and a pad byte, data header 8:
    // byte 70. A reader that missed a pad byte would look for the next chunk id one byte early and
    // not find fmt or data.
    EXPECT_EQ(12u + 8 + 4 + 24 + 8 + 6 + 8, info.dataOffset);
    EXPECT_EQ(12u, info.dataBytes);
}

// For the extensible form the first argument is the sample type inside the extension: 1 is PCM, 3
// floating-point. One info serves both parses, so the second must replace what the first stored,
// or isCdAudio would stay true. The empty data chunk is accepted in both.
TEST(WavReader, ExtensiblePcmIsCdAudioButExtensibleFloatIsNot) {
    WavInfo info;
    ASSERT_TRUE(parse(WavBuilder().fmtExtensible(1, 2, 44100, 16).data({}).bytes(), info).ok);
    EXPECT_TRUE(info.isCdAudio());
    ASSERT_TRUE(parse(WavBuilder().fmtExtensible(3, 2, 44100, 32).data({}).bytes(), info).ok);
    EXPECT_FALSE(info.isCdAudio());
    EXPECT_EQ("32-bit stereo floating-point at 44100 Hz", info.describe());
}

// The shape written into a fmt chunk and the exact text describe() must give for it.
struct ShapeCase {
    uint16_t formatTag, channels;
    uint32_t rate;
    uint16_t bits;
    const char* description;
};

// The first five cases change a single field of 16-bit stereo PCM at 44100 Hz, the last two the
// format tag and the bits. All of them parse: a shape that is not CD audio is a matter for the
// caller, not an error of the reader. A format tag without a name, here 2, is described by its
// number.
TEST(WavReader, DescribesWhatIsNotCdAudio) {
    const ShapeCase cases[] = {
        {1, 1, 44100, 16, "16-bit mono PCM at 44100 Hz"},
        {1, 2, 48000, 16, "16-bit stereo PCM at 48000 Hz"},
        {1, 2, 44100, 24, "24-bit stereo PCM at 44100 Hz"},
        {1, 2, 44100, 8, "8-bit stereo PCM at 44100 Hz"},
        {1, 6, 44100, 16, "16-bit 6-channel PCM at 44100 Hz"},
        {3, 2, 44100, 32, "32-bit stereo floating-point at 44100 Hz"},
        {2, 2, 44100, 4, "4-bit stereo format 2 at 44100 Hz"},
    };
    for (const ShapeCase& c : cases) {
        WavInfo info;
        const auto file =
            WavBuilder().fmt(c.formatTag, c.channels, c.rate, c.bits).data({}).bytes();
        ASSERT_TRUE(parse(file, info).ok) << c.description;
        EXPECT_FALSE(info.isCdAudio()) << c.description;
        EXPECT_EQ(c.description, info.describe());
    }
}

// Fields that contradict the shape they describe: the frame size is what the
// samples are read by, the bytes per second a figure players recompute.
TEST(WavReader, NamesTheFieldsOfAFmtChunkThatContradictsItself) {
    // An empty fault text means that none is expected. Stereo at 16 bits takes 2 * 2 = 4 bytes a
    // frame and 44100 * 4 = 176400 a second. In the block align cases the bytes per second agree
    // with the wrong frame size (44100 * 8 = 352800), and the frame fault alone is expected.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* frameFault;
        const char* rateFault;
    } cases[] = {
        {"block align 1", WavBuilder().fmtFields(1, 2, 44100, 44100, 1, 16).data({}).bytes(),
         "its fmt chunk says 16-bit stereo PCM, which takes 4 bytes a frame, but gives a frame "
         "size (block align) of 1",
         ""},
        {"block align 8", WavBuilder().fmtFields(1, 2, 44100, 352800, 8, 16).data({}).bytes(),
         "16-bit stereo PCM, which takes 4 bytes a frame, but gives a frame size (block align) "
         "of 8",
         ""},
        {"8-bit mono, block align 4",
         WavBuilder().fmtFields(1, 1, 22050, 88200, 4, 8).data({}).bytes(),
         "8-bit mono PCM, which takes 1 byte a frame, but gives a frame size (block align) of 4",
         ""},
        {"bytes per second", WavBuilder().fmtFields(1, 2, 44100, 88200, 4, 16).data({}).bytes(), "",
         "its fmt chunk gives 88200 bytes per second, but 16-bit stereo PCM at 44100 Hz takes "
         "176400"},
        {"float, as it should be", WavBuilder().fmt(3, 2, 44100, 32).data({}).bytes(), "", ""},
        {"16-bit samples in 32-bit containers",
         WavBuilder().fmtExtensible(1, 2, 44100, 32, 16).data({}).bytes(), "", ""},
        {"ADPCM, whose frames are blocks",
         WavBuilder().fmtFields(2, 2, 44100, 44359, 2048, 4).data({}).bytes(), "", ""},
    };
    for (const auto& c : cases) {
        WavInfo info;
        ASSERT_TRUE(parse(c.file, info).ok) << c.what;
        // Comparing emptiness is needed beside the search below: find("") succeeds at position 0
        // of any string, so the search alone would let an unexpected fault pass.
        EXPECT_EQ(c.frameFault == std::string(), info.frameFault().empty())
            << c.what << ": " << info.frameFault();
        EXPECT_NE(std::string::npos, info.frameFault().find(c.frameFault))
            << c.what << ": the fault was \"" << info.frameFault() << "\"";
        EXPECT_EQ(c.rateFault, info.rateFault()) << c.what;
    }
    // When fewer bits are valid than the container holds, the description gives both widths, and
    // such a file is not mistaken for plain 16-bit stereo.
    WavInfo info;
    ASSERT_TRUE(parse(WavBuilder().fmtExtensible(1, 2, 44100, 32, 16).data({}).bytes(), info).ok);
    EXPECT_EQ("16-bit stereo PCM in 32-bit containers at 44100 Hz", info.describe());
}

// A file the reader must refuse, with a part of the reason it must give; what names the case in
// failure messages.
struct BrokenCase {
    const char* what;
    std::vector<uint8_t> file;
    const char* errorPart;
};

TEST(WavReader, RefusesBrokenFilesWithAReason) {
    const std::vector<uint8_t> good = WavBuilder().fmt(1, 2, 44100, 16).data({}).bytes();
    // The offsets follow from the layout: fmt ends at 12 + 24 = 36, where the LIST header claims
    // 100 bytes that are not there, and a cut at 30 falls inside the fmt body, which runs from 20
    // to 36. The size 0xFFFFFFFF guards the end check against wrapping: from byte 20, a 32-bit sum
    // would come to 19, inside the file. The short extensible chunk has the tag 0xFFFE but just 18
    // bytes, with an extension length of 0.
    const BrokenCase cases[] = {
        {"empty", {}, "not a RIFF file"},
        {"RIFX", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF file"},
        {"AVI", WavBuilder().bytes("AVI "), "not WAVE audio (type \"AVI \")"},
        {"header only", WavBuilder().bytes(), "no fmt chunk"},
        {"no data", WavBuilder().fmt(1, 2, 44100, 16).bytes(), "no data chunk"},
        {"data before fmt", WavBuilder().data({}).fmt(1, 2, 44100, 16).bytes(), "before any fmt"},
        {"short fmt", WavBuilder().chunk("fmt ", std::vector<uint8_t>(14, 1)).data({}).bytes(),
         "too short"},
        {"two fmt", WavBuilder().fmt(1, 2, 44100, 16).fmt(1, 2, 44100, 16).data({}).bytes(),
         "two fmt"},
        {"short extensible",
         WavBuilder()
             .chunk("fmt ", {0xFE, 0xFF, 2, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0, 0, 0})
             .data({})
             .bytes(),
         "EXTENSIBLE"},
        {"block align 0", WavBuilder().fmt(1, 0, 44100, 16).data({}).bytes(), "block align"},
        {"chunk past the end",
         WavBuilder().fmt(1, 2, 44100, 16).rawChunkHeader("LIST", 100).bytes(),
         "\"LIST\" chunk at byte 36 runs past the end"},
        {"huge chunk size", WavBuilder().rawChunkHeader("junk", 0xFFFFFFFF).bytes(),
         "runs past the end"},
        {"fmt cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30),
         "runs past the end"},
    };
    for (const BrokenCase& c : cases) {
        WavInfo info;
        const Outcome result = parse(c.file, info);
        EXPECT_FALSE(result.ok) << c.what;
        // Looks for a part of the error, so the rest of the wording may change without breaking
        // the test.
        EXPECT_NE(std::string::npos, result.error.find(c.errorPart))
            << c.what << ": the error was \"" << result.error << "\"";
    }
}

TEST(WavReader, TruncatedDataIsReadAsFarAsItGoesWithAWarning) {
    auto file = WavBuilder().fmt(1, 2, 44100, 16).data(numberedPcm(100)).bytes();
    file.resize(file.size() - 10); // 97.5 frames left
    WavInfo info;
    const Outcome result = parse(file, info);
    ASSERT_TRUE(result.ok) << result.error;
    // declaredBytes keeps the size the chunk header gives, 100 * 4 = 400, while dataBytes is what
    // can be read: 390 bytes are left, and 97 whole frames are 388 of them.
    EXPECT_EQ(400u, info.declaredBytes);
    EXPECT_EQ(97u * 4, info.dataBytes) << "whole frames only";
    EXPECT_NE(std::string::npos, result.warningText().find("truncated")) << result.warningText();
}

// A writer that stopped before setting the data chunk's size leaves audio
// after what it declares; a chunk header after the declared bytes shows a
// data chunk that is not the file's last.
TEST(WavReader, DataChunkDeclaringLessThanFollowsIsTakenAsDeclared) {
    const auto pcm = numberedPcm(100);
    // The first 60 of the 100 frames, 240 of 400 bytes, so that a complete data chunk can be
    // compared with one that merely declares 240.
    const auto firstFrames = std::vector<uint8_t>(pcm.begin(), pcm.begin() + 240);
    // The second argument of data() is the size written into the chunk header, whatever the number
    // of bytes that follow. A LIST header claiming 9 bytes that are not there does not count as a
    // chunk, so its 8 bytes join the 240 as 248. One pad byte, or 2 bytes where a frame takes 4,
    // is too little to warn about.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        uint64_t dataBytes;
        const char* warning;
    } cases[] = {
        {"declares 0, audio follows", WavBuilder().fmt(1, 2, 44100, 16).data(pcm, 0).bytes(), 0,
         "its data chunk declares 0 bytes, but 400 follow it to the end of the file; only the "
         "declared 0 are read"},
        {"declares less, the last chunk", WavBuilder().fmt(1, 2, 44100, 16).data(pcm, 240).bytes(),
         240, "its data chunk declares 240 bytes, but 400 follow it"},
        {"a chunk after the declared bytes",
         WavBuilder()
             .fmt(1, 2, 44100, 16)
             .data(firstFrames)
             .chunk("LIST", {'I', 'N', 'F', 'O'})
             .bytes(),
         240, ""},
        {"a chunk header whose size runs past the end",
         WavBuilder().fmt(1, 2, 44100, 16).data(firstFrames).rawChunkHeader("LIST", 9).bytes(), 240,
         "declares 240 bytes, but 248 follow"},
        {"an odd size and its pad byte",
         WavBuilder().fmt(1, 1, 8000, 8).data({1, 2, 3, 4, 5, 6, 7, 0}, 7).bytes(), 7, ""},
        {"less than a frame after it",
         WavBuilder().fmt(1, 2, 44100, 16).data(std::vector<uint8_t>(242, 1), 240).bytes(), 240,
         ""},
    };
    for (const auto& c : cases) {
        WavInfo info;
        const Outcome result = parse(c.file, info);
        ASSERT_TRUE(result.ok) << c.what << ": " << result.error;
        const std::string warning = result.warningText();
        EXPECT_EQ(c.dataBytes, info.dataBytes) << c.what;
        EXPECT_NE(std::string::npos, warning.find(c.warning))
            << c.what << ": the warning was \"" << warning << "\"";
        // An empty expected text is found in any warning, so the cases without one need this check
        // too.
        EXPECT_EQ(*c.warning == '\0', warning.empty()) << c.what << ": " << warning;
        // With the whole file at hand the reader has looked behind the data chunk itself, and 0
        // says that nothing is left for the caller to check.
        EXPECT_EQ(0u, info.trailerOffset) << c.what;
    }

    // The bytes after the data chunk beyond the header given: the caller hands them over.
    const auto file = WavBuilder().fmt(1, 2, 44100, 16).data(pcm, 0).bytes();
    WavInfo info;
    // The reader gets 44 of the 444 bytes. It can tell that 400 bytes follow the declared 0 but
    // not whether they begin with a chunk header, so it gives no warning yet and sets
    // trailerOffset to where they start.
    Outcome parsed = parseWav(file.data(), 44, file.size(), info);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ("", parsed.warningText());
    ASSERT_EQ(44u, info.trailerOffset);
    // Eight bytes, the length of a chunk header, are enough to decide. They are samples here, so
    // the warning is added to the Outcome of the parse, which must therefore be the same object.
    checkWavTrailer(file.data() + 44, 8, file.size(), info, parsed);
    EXPECT_NE(std::string::npos, parsed.warningText().find("declares 0 bytes, but 400 follow"))
        << parsed.warningText();
}

TEST(WavReader, PartialLastFrameIsLeftOut) {
    auto pcm = numberedPcm(5);
    // One byte beyond 5 frames makes 21. The data chunk is complete this time, so the warning
    // speaks of a partial frame, and dataBytes comes down to 20.
    pcm.push_back(9);
    const auto file = WavBuilder().fmt(1, 2, 44100, 16).data(pcm).bytes();
    WavInfo info;
    const Outcome result = parse(file, info);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(20u, info.dataBytes);
    EXPECT_NE(std::string::npos, result.warningText().find("partial frame"))
        << result.warningText();
}

// Cuts the file at each length from 0 to its full size, so each boundary between and inside the
// headers is met once, the pad byte of the one-byte junk chunk included.
TEST(WavReader, EveryPrefixOfAFileIsHandled) {
    const auto file =
        WavBuilder().chunk("junk", {7}).fmt(1, 2, 44100, 16).data(numberedPcm(4)).bytes();
    // 70 bytes in all, less 16 of audio: the headers end at 54, and from there on a prefix is a
    // usable file.
    const size_t headerBytes = file.size() - 16;
    for (size_t size = 0; size <= file.size(); ++size) {
        // A copy of exactly the prefix's length, so that a read past its end leaves the buffer
        // instead of finding the rest of the file.
        std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<long>(size));
        WavInfo info;
        const Outcome result = parse(prefix, info);
        if (size < headerBytes) {
            EXPECT_FALSE(result.ok) << size << " bytes";
        } else {
            ASSERT_TRUE(result.ok) << size << " bytes: " << result.error;
            // Integer division rounds down to whole frames: a prefix of 61 bytes has 7 of audio
            // and gives 4.
            EXPECT_EQ((size - headerBytes) / 4 * 4, info.dataBytes) << size << " bytes";
            // A warning is due for each cut file, even one that ends on a whole frame, and none
            // for the complete one.
            EXPECT_EQ(size < file.size(), !result.warnings.empty()) << size << " bytes";
        }
    }
}

TEST(WavReader, HeaderAloneSufficesWhenTheFileSizeIsKnown) {
    const auto file = WavBuilder().fmt(1, 2, 44100, 16).data(numberedPcm(1000)).bytes();
    WavInfo info;
    // Truncation must be judged by the file size given, 4044, and not by the 44 bytes in the
    // buffer. Otherwise a caller that reads just the header would be told that the audio is
    // missing.
    const Outcome result = parseWav(file.data(), 44, file.size(), info);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(4000u, info.dataBytes);
    EXPECT_EQ("", result.warningText());
}

} // namespace
