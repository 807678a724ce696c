// The ID3v2 tags of other programs as inspect shows them through TagLib, on
// tags built byte by byte: each version, each text encoding, lists of
// values, seven-bit sizes, unsynchronisation of the tag and of one frame,
// comments, user texts and pictures.
#include "support/id3v2_bytes.h"
#include "tagging/id3v2_reader.h"

#include <gtest/gtest.h>

namespace {

using namespace id3v2_bytes;

std::string shown(const Bytes& tag) {
    std::string joined;
    for (const ShownFrame& frame : id3v2FramesShown(tag))
        joined += frame.id + "=" + frame.text + ";";
    return joined;
}

struct TagCase {
    const char* name;
    Bytes tag;
    std::string shown;
};

TEST(Id3v2Reader, ShowsTheTextsOfEachVersionAndEncoding) {
    // "日本" in UTF-16LE with its BOM.
    const Bytes japanese = {1, 0xFF, 0xFE, 0xE5, 0x65, 0x2C, 0x67};
    const std::string longTitle(300, 'x'); // a size past 127: seven-bit bytes in 2.4
    const Bytes png = text("\0image/png\0\3\0") + Bytes{0x89, 'P', 'N', 'G'} + Bytes(36, 7);
    const TagCase cases[] = {
        {"2.2, Latin-1, padded", id3v2(2, 0, frame22("TT2", text("\0Caf\xE9")) + Bytes(20, 0)),
         "TIT2=Caf\xC3\xA9;"},
        {"2.3, UTF-16, a comment, a user text and a picture",
         id3v2(3, 0,
               frame23("TIT2", japanese) + frame23("COMM", text("\0eng\0note")) +
                   frame23("TXXX", text("\0REPLAYGAIN_TRACK_GAIN\0-6.20 dB")) +
                   frame23("APIC", png)),
         "TIT2=\xE6\x97\xA5\xE6\x9C\xAC;COMM=note;TXXX=REPLAYGAIN_TRACK_GAIN: -6.20 dB;"
         "APIC=front cover, image/png, 40 bytes;"},
        {"2.3, the whole tag unsynchronised",
         id3v2(3, 0x80, unsynchronised(frame23("TIT2", {1, 0xFF, 0xFE, 'A', 0}))), "TIT2=A;"},
        {"2.4, UTF-8 values and a long one",
         id3v2(4, 0,
               frame24("TPE1", text("\3A\0B")) + frame24("TIT2", text("\3") + text(longTitle))),
         "TPE1=A / B;TIT2=" + longTitle + ";"},
        {"2.4, one frame unsynchronised, with its data length",
         id3v2(4, 0, frame24("TIT2", syncSafe(3) + Bytes{0, 0xFF, 0x00, 'b'}, 0x03)),
         "TIT2=\xC3\xBF"
         "b;"},
    };
    for (const TagCase& c : cases)
        EXPECT_EQ(c.shown, shown(c.tag)) << c.name;
}

TEST(Id3v2Reader, ShowsNothingOfBytesThatAreNoTag) {
    EXPECT_EQ("", shown(text("no tag at all")));
    EXPECT_EQ("", shown({}));
}

} // namespace
