// The plug-in and format records, byte for byte, in the language the test
// program runs in, with guard bytes around each record.
#include "support/oracle.h"
#include "support/plugin_fixtures.h"
#include "support/test_language.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

// A record with guard bytes on both sides; the record itself is prefilled
// with the guard value too, so that every byte the module leaves is visible.
template <typename Record> struct Guarded {
    uint8_t before[kGuardBytes];
    Record record;
    uint8_t after[kGuardBytes];

    Guarded() { std::memset(this, kGuard, sizeof *this); }
    bool guardsIntact() const {
        for (size_t i = 0; i < kGuardBytes; ++i)
            if (before[i] != kGuard || after[i] != kGuard)
                return false;
        return true;
    }
    bool untouched() const {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
        for (size_t i = 0; i < sizeof record; ++i)
            if (bytes[i] != kGuard)
                return false;
        return guardsIntact();
    }
};

// A text field as the module must leave it: the text, its NUL, and whatever
// was in the rest of the field before.
template <size_t N> std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

class FormatCatalogue : public PlugInTest {};

TEST_F(FormatCatalogue, PlugInInfoInTheUserLanguage) {
    Guarded<PlugInInfo> info;
    ASSERT_EQ(1, plugIn.api().getPlugInInfo(0, &info.record));
    EXPECT_TRUE(info.guardsIntact()) << "write outside the 172 bytes";
    EXPECT_EQ(1, info.record.leadingWord);
    EXPECT_EQ(28, info.record.formatCount);
    EXPECT_EQ(1, info.record.trailingWord);
    if (testRunsInGerman()) {
        // The umlaut is the single CP1252 byte 0xFC.
        EXPECT_EQ("BladeEnc MP3 PlugIn f\xFCr Movrane", fieldText(info.record.displayName));
        EXPECT_EQ("MP3 Audiodatei", fieldText(info.record.fileTypeName));
    } else {
        EXPECT_EQ("BladeEnc MP3 PlugIn for Movrane", fieldText(info.record.displayName));
        EXPECT_EQ("MP3 Audio file", fieldText(info.record.fileTypeName));
    }
}

TEST_F(FormatCatalogue, AllFormatsByteForByte) {
    const char* pattern = testRunsInGerman() ? "%d kBit/sek, %s" : "%d kBit/sec, %s";
    for (int32_t index = 0; index < 28; ++index) {
        Guarded<FormatInfo> format;
        ASSERT_EQ(1, plugIn.api().getFormatInfo(0, index, &format.record)) << "index " << index;
        EXPECT_TRUE(format.guardsIntact()) << "write outside the 136 bytes, index " << index;

        const int bitrate = oracle::bitrateOf(index);
        char expected[64];
        std::snprintf(expected, sizeof expected, pattern, bitrate, index % 2 ? "Mono" : "Stereo");
        const size_t length = std::strlen(expected);
        EXPECT_EQ(expected, fieldText(format.record.description)) << "index " << index;
        // Past the NUL the field keeps what the host had there.
        for (size_t i = length + 1; i < sizeof format.record.description; ++i)
            ASSERT_EQ(static_cast<char>(kGuard), format.record.description[i])
                << "index " << index << " byte " << i;
        EXPECT_EQ(0, std::memcmp(format.record.extension, "MP3", 4)) << "index " << index;
        EXPECT_EQ(bitrate * 128, format.record.bytesPerSecond) << "index " << index;
    }
}

TEST_F(FormatCatalogue, TheExamplesOfTheCatalogue) {
    struct Case {
        int32_t index;
        const char* english;
        const char* german;
        int32_t bytesPerSecond;
    } const cases[] = {
        {0, "32 kBit/sec, Stereo", "32 kBit/sek, Stereo", 4096},
        {16, "128 kBit/sec, Stereo", "128 kBit/sek, Stereo", 16384},
        {17, "128 kBit/sec, Mono", "128 kBit/sek, Mono", 16384},
        {27, "320 kBit/sec, Mono", "320 kBit/sek, Mono", 40960},
    };
    for (const Case& c : cases) {
        FormatInfo format{};
        ASSERT_EQ(1, plugIn.api().getFormatInfo(0, c.index, &format));
        EXPECT_STREQ(testRunsInGerman() ? c.german : c.english, format.description);
        EXPECT_EQ(c.bytesPerSecond, format.bytesPerSecond) << "index " << c.index;
    }
}

TEST_F(FormatCatalogue, IndicesOutsideTheCatalogueLeaveTheRecord) {
    for (int32_t index : {-1, 28, 29, INT_MAX, INT_MIN}) {
        Guarded<FormatInfo> format;
        EXPECT_EQ(0, plugIn.api().getFormatInfo(0, index, &format.record)) << "index " << index;
        EXPECT_TRUE(format.untouched()) << "index " << index;
    }
}

} // namespace
