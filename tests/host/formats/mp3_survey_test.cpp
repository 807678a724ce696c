// The survey of any MP3 file on files built byte by byte: the ID3v2 tag of
// each version skipped; the info frames (Xing with LAME's extension, VBRI)
// read and built; tags at the end; and what is out of place. Other
// programs' real files are the corpus test's (tests/host/corpus).
#include "formats/mp3_survey.h"
#include "support/id3v2_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace id3v2_bytes;

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: 417 bytes a frame.
Bytes frames(int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        Bytes frame(417, static_cast<uint8_t>(i));
        frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0x44;
        bytes = bytes + frame;
    }
    return bytes;
}

Mp3Survey survey(const Bytes& file, std::vector<uint64_t>* offsets = nullptr) {
    return surveyMp3File(
        file.size(),
        [&file](uint64_t offset, uint8_t* into, size_t count) {
            if (offset > file.size() || count > file.size() - offset)
                return false;
            std::memcpy(into, file.data() + offset, count);
            return true;
        },
        [offsets](const Mp3FrameHeader&, uint64_t offset) {
            if (offsets)
                offsets->push_back(offset);
        });
}

std::string problems(const Mp3Survey& result) {
    std::string joined;
    for (const std::string& problem : result.problems)
        joined += (joined.empty() ? "" : "; ") + problem;
    return joined;
}

// The tag is skipped whole, whatever its version, and kept for TagLib to read
// (the reading is tests/host/tagging's).
TEST(Mp3Survey, SkipsAnId3v2TagOfEachVersion) {
    const Bytes tags[] = {
        id3v2(2, 0, frame22("TT2", text("\0Title")) + Bytes(20, 0)),
        id3v2(3, 0x80, unsynchronised(frame23("TIT2", {1, 0xFF, 0xFE, 'A', 0}))),
        id3v2(4, 0x10, frame24("TIT2", text("\3Title"))) + text("3DI") + Bytes(7, 0), // footer
    };
    for (const Bytes& tag : tags) {
        const Mp3Survey result = survey(tag + frames(2));
        ASSERT_TRUE(result.id3v2);
        EXPECT_EQ(tag.size(), result.id3v2->totalBytes());
        EXPECT_EQ(tag, result.id3v2Bytes);
        EXPECT_EQ(2u, result.audioFrames);
        EXPECT_EQ("", problems(result));
    }
}

// The extension's CRC as a check value: CRC-16/ARC of "123456789".
TEST(Mp3Survey, LameCrcIsCrc16Arc) {
    const Bytes digits = text("123456789");
    EXPECT_EQ(0xBB3D, lameCrc16(digits.data(), digits.size()));
}

// An Info frame (all four Xing fields) with LAME's extension: delay 576,
// padding 1000, its CRC over the 190 bytes before it.
Bytes infoFrame(uint32_t frameCount) {
    Bytes frame(417, 0);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0x44;
    Bytes xing = text("Info") + bigEndian(0x0F, 4) + bigEndian(frameCount, 4) +
                 bigEndian(417 * (frameCount + 1), 4) + Bytes(100, 1) + bigEndian(57, 4);
    Bytes lame = text("LAME3.100") + Bytes{0x01, 160} + Bytes(4 + 2 + 2 + 1 + 1, 0) +
                 bigEndian(576 << 12 | 1000, 3) + Bytes(4, 0) +
                 bigEndian(417 * (frameCount + 1), 4) + Bytes{0, 0};
    std::copy(xing.begin(), xing.end(), frame.begin() + 36);
    std::copy(lame.begin(), lame.end(), frame.begin() + 36 + xing.size());
    const uint16_t crc = lameCrc16(frame.data(), 190);
    frame[190] = static_cast<uint8_t>(crc >> 8);
    frame[191] = static_cast<uint8_t>(crc);
    return frame;
}

TEST(Mp3Survey, TakesLengthDelayAndPaddingFromTheInfoFrame) {
    std::vector<uint64_t> offsets;
    const Mp3Survey good = survey(infoFrame(3) + frames(3), &offsets);
    ASSERT_TRUE(good.infoFrame);
    EXPECT_EQ("Info", good.infoFrame->kind);
    ASSERT_TRUE(good.infoFrame->lame);
    EXPECT_EQ("LAME3.100", good.infoFrame->lame->encoder);
    EXPECT_EQ(576u, good.infoFrame->lame->delay);
    EXPECT_EQ(1000u, good.infoFrame->lame->padding);
    EXPECT_TRUE(good.infoFrame->lame->crcMatches);
    EXPECT_EQ((std::vector<uint64_t>{417, 834, 1251}), offsets); // the info frame is no audio
    EXPECT_EQ(3u * 1152 - 1576, good.trackSamples(1152));
    EXPECT_EQ("", problems(good));

    Bytes spoiled = infoFrame(4) + frames(3);
    spoiled[100] ^= 1; // in the TOC, under the CRC
    EXPECT_EQ("the Info header at byte 0 counts 4 frames, the file holds 3; the Info header at "
              "byte 0: its LAME extension's CRC does not match its bytes",
              problems(survey(spoiled)));
}

TEST(Mp3Survey, ReadsAVbriHeader) {
    Bytes frame(417, 0);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0x44;
    const Bytes vbri = text("VBRI") + bigEndian(1, 2) + bigEndian(576, 2) + bigEndian(75, 2) +
                       bigEndian(4 * 417, 4) + bigEndian(3, 4) + bigEndian(0, 2);
    std::copy(vbri.begin(), vbri.end(), frame.begin() + 36);
    const Mp3Survey result = survey(frame + frames(3));
    ASSERT_TRUE(result.infoFrame);
    EXPECT_EQ("VBRI", result.infoFrame->kind);
    EXPECT_EQ(576u, result.infoFrame->vbriDelay);
    EXPECT_EQ(3u, result.infoFrame->frames.value_or(0));
    EXPECT_EQ(3u, result.audioFrames);
    EXPECT_EQ("", problems(result));
}

TEST(Mp3Survey, FindsAnApeTagBeforeTheId3v1Tag) {
    const Bytes item =
        bigEndian(0x01000000, 4) + Bytes(4, 0) + text("Title") + Bytes{0} + Bytes{'T'};
    const Bytes footer = text("APETAGEX") + Bytes{0xD0, 0x07, 0, 0} +
                         Bytes{static_cast<uint8_t>(item.size() + 32), 0, 0, 0} +
                         Bytes{1, 0, 0, 0} + Bytes(4, 0) + Bytes(8, 0);
    Bytes id3v1(128, 0);
    std::memcpy(id3v1.data(), "TAGTitle", 8);
    const Mp3Survey result = survey(frames(2) + item + footer + id3v1);
    ASSERT_TRUE(result.apeTag);
    EXPECT_EQ(834u, result.apeTag->offset);
    EXPECT_EQ(item.size() + 32, result.apeTag->bytes);
    ASSERT_TRUE(result.id3v1Place);
    EXPECT_EQ("Title", result.id3v1.title);
    EXPECT_EQ(2u, result.audioFrames);
    EXPECT_EQ("", problems(result));
}

// Frames of one bitrate index (MPEG-1 Layer III, 44100 Hz, joint stereo).
Bytes framesAt(uint8_t bitrateIndex, int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        Mp3FrameHeader header{};
        const uint8_t head[4] = {0xFF, 0xFB, static_cast<uint8_t>(bitrateIndex << 4), 0x44};
        parseMp3FrameHeader(head, 4, header);
        Bytes frame(header.frameBytes, static_cast<uint8_t>(i * 7));
        std::copy(head, head + 4, frame.begin());
        bytes = bytes + frame;
    }
    return bytes;
}

// The frame built is read back by the survey: its counts, the delay and
// padding that give the track's samples, both CRCs; at 32 kbit/s the frame
// is too small for its fields and goes up to 64 kbit/s.
TEST(InfoFrameBuilder, MakesAFrameTheSurveyReadsBack) {
    const uint64_t trackSamples = 5 * 1152 - 576 - 1000;
    for (const uint8_t bitrateIndex : {uint8_t{9}, uint8_t{1}}) {
        const Bytes audio = framesAt(bitrateIndex, 5);
        InfoFrameBuilder builder;
        for (size_t at = 0; at < audio.size(); at += audio.size() / 5)
            builder.addFrame(audio.data() + at, audio.size() / 5);
        const Bytes info = builder.frame(576, trackSamples, "LAME3.100");
        ASSERT_EQ(bitrateIndex == 9 ? 417u : 208u, info.size());
        const Mp3Survey result = survey(info + audio);
        ASSERT_TRUE(result.infoFrame && result.infoFrame->lame);
        EXPECT_EQ("Info", result.infoFrame->kind);
        EXPECT_EQ(5u, result.infoFrame->frames.value_or(0));
        EXPECT_EQ(info.size() + audio.size(), result.infoFrame->bytes.value_or(0));
        EXPECT_TRUE(result.infoFrame->hasToc);
        EXPECT_EQ("LAME3.100", result.infoFrame->lame->encoder);
        EXPECT_EQ(576u, result.infoFrame->lame->delay);
        EXPECT_EQ(1000u, result.infoFrame->lame->padding);
        EXPECT_EQ(lameCrc16(audio.data(), audio.size()), result.infoFrame->lame->musicCrc);
        EXPECT_EQ(trackSamples, result.trackSamples(1152));
        EXPECT_EQ("", problems(result));
    }
    InfoFrameBuilder builder;
    EXPECT_TRUE(builder.frame(576, 100, "LAME3.100").empty()); // no frames
    const Bytes audio = framesAt(9, 1);
    builder.addFrame(audio.data(), audio.size());
    EXPECT_TRUE(builder.frame(576, 1152, "LAME3.100").empty()); // more samples than the frames hold
}

TEST(InfoFrameBuilder, NamesTheEncoderAsLameDoes) {
    EXPECT_EQ("LAME3.100", lameEncoderTag(3, 100));
    EXPECT_EQ("LAME3.99r", lameEncoderTag(3, 99));
    EXPECT_EQ("LAME3.05r", lameEncoderTag(3, 5));
}

struct ProblemCase {
    const char* name;
    Bytes file;
    uint64_t frames;
    std::string problems;
};

TEST(Mp3Survey, NamesWhatIsOutOfPlaceWithItsOffset) {
    Bytes cut = frames(3);
    cut.resize(1000);
    // Free-format frames of 500 bytes: a header with bitrate index 0.
    Bytes free;
    for (int i = 0; i < 3; ++i) {
        Bytes frame(500, 0);
        frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x00, frame[3] = 0x44;
        free = free + frame;
    }
    const ProblemCase cases[] = {
        {"sound", frames(3), 3, ""},
        {"free format", free, 3, ""},
        {"junk between frames", frames(2) + text("JUNKJUNK") + frames(2), 4,
         "8 bytes of junk at byte 834"},
        {"junk before the first", Bytes(300, 0) + frames(2), 2, "300 bytes of junk at byte 0"},
        {"junk after the last", frames(3) + text("trail"), 3,
         "5 bytes of junk at byte 1251 after the last frame"},
        {"the last frame cut short", cut, 2, "frame at byte 834 is cut short (166 of 417 bytes)"},
        {"no frames", Bytes(1000, 0), 0, "no MPEG audio frame at byte 0 or after"},
        {"empty", {}, 0, "no MPEG audio frame in the file"},
        {"an ID3v2 tag longer than the file",
         text("ID3") + Bytes{4, 0, 0} + syncSafe(5000) + frames(1), 0,
         "the ID3v2 tag at byte 0 gives a length of 5010 bytes, past the file's audio"},
    };
    for (const ProblemCase& c : cases) {
        const Mp3Survey result = survey(c.file);
        EXPECT_EQ(c.frames, result.audioFrames) << c.name;
        EXPECT_EQ(c.problems, problems(result)) << c.name;
    }
}

} // namespace
