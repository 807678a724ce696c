// The extraction log beside an image, in the three forms rippers write and
// in both encodings: what it says of each track, of the whole range and of
// the disc's table of contents.
#include "support/sample_logs.h"
#include "support/scratch_folder.h"
#include "support/test_paths.h"
#include "support/utf16_text.h"

#include "proof/extraction_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads a log that should give no trouble at all: a warning fails the test as well as an error.
// The log is returned either way, so the caller's own checks go on after a failure here.
ExtractionLog readOk(const std::string& bytes) {
    ExtractionLog log;
    const Outcome read = readExtractionLog(bytes, log);
    EXPECT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.warnings.empty()) << read.warningText();
    return log;
}

// Changes the first occurrence only, in its own copy of the text. Text that is not found fails the
// test, so a changed sample log cannot quietly turn an edited case into an unedited one.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    // The check also keeps npos from reaching replace, which would throw for a position past the
    // end.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

void expectThreeTrackToc(const DiscToc& toc) {
    // A fatal failure here keeps the lines below from indexing a list that is too short, but
    // returns just to the calling test, which goes on.
    ASSERT_EQ(3u, toc.tracks.size());
    EXPECT_EQ(9000u, toc.tracks[1].offset);
    EXPECT_EQ(22500u, toc.tracks[2].offset);
    EXPECT_TRUE(toc.tracks[2].audio);
    // The log's last end sector is inclusive, 29999, so the lead-out is one more.
    EXPECT_EQ(30000u, toc.leadOut);
}

TEST(ExtractionLog, ATrackModeLogInEitherEncoding) {
    // One log in two encodings must give the same values, so the loop's checks are shared and just
    // the reported encoding differs by case.
    const struct {
        const char* what;
        std::string bytes;
        CueTextEncoding encoding;
    } cases[] = {
        {"UTF-16 little-endian with a byte-order mark", utf16Bytes(kTrackModeLog, false, true),
         CueTextEncoding::Utf16LittleEndian},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kTrackModeLog, CueTextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExtractionLog log = readOk(c.bytes);
        EXPECT_EQ(c.encoding, log.encoding);
        EXPECT_EQ(LogForm::TrackMode, log.form);
        ASSERT_EQ(3u, log.tracks.size());
        const LoggedTrack& one = log.tracks[0];
        // value_or(0) turns a missing CRC into an ordinary mismatch instead of a read of an empty
        // optional. For confidences -1 does the same.
        EXPECT_EQ(0x1A2B3C4Du, one.copyCrc.value_or(0));
        // A track-mode log gives one CRC a track, and its line on null samples decides which of
        // the two fields it goes to. The other stays empty, not 0.
        EXPECT_FALSE(one.copyCrcWithoutNullSamples);
        EXPECT_EQ(AccurateRipVerdict::Accurate, one.accurateRip.verdict);
        EXPECT_EQ(12, one.accurateRip.confidence.value_or(-1));
        // The \"(AR v2)\" at the end of the result line says which checksum the bracketed number
        // is, so version 1 has to stay empty.
        EXPECT_EQ(0x5D3E2F1Au, one.accurateRipV2.value_or(0));
        EXPECT_FALSE(one.accurateRipV1);
        EXPECT_EQ("Accurately ripped (confidence 12)  [5D3E2F1A]  (AR v2)", one.accurateRip.line);

        const LoggedTrack& two = log.tracks[1];
        EXPECT_EQ(0x0BADF00Du, two.copyCrc.value_or(0));
        EXPECT_EQ(AccurateRipVerdict::NotAccurate, two.accurateRip.verdict);
        EXPECT_EQ(3, two.accurateRip.confidence.value_or(-1));
        // A failed match has two numbers: the rip's own checksum, which goes to accurateRipV2, and
        // the one the database returned, kept apart in databaseValue.
        EXPECT_EQ(0x11223344u, two.accurateRipV2.value_or(0));
        EXPECT_EQ(0x55667788u, two.accurateRip.databaseValue.value_or(0));

        const LoggedTrack& three = log.tracks[2];
        EXPECT_EQ(0xCAFEBABEu, three.copyCrc.value_or(0));
        EXPECT_EQ(AccurateRipVerdict::NotInDatabase, three.accurateRip.verdict);
        // A track the database does not have was compared with nothing, so there is no confidence,
        // rather than one of 0.
        EXPECT_FALSE(three.accurateRip.confidence);
        EXPECT_FALSE(log.rangeCrc);
        expectThreeTrackToc(log.toc);
    }
}

// One setting in the log's header changes the meaning of every CRC below it. The number read is
// the same; it must move to the other field and leave the usual one empty, or it would later be
// compared with the wrong kind of CRC.
TEST(ExtractionLog, CrcsWithoutNullSamplesWhenTheLogSaysSo) {
    const ExtractionLog log = readOk(
        replaced(kTrackModeLog, "CRC calculations       : Yes", "CRC calculations       : No"));
    // track() takes the track's number, not an index, and gives a pointer, so it is checked for
    // null before it is used.
    ASSERT_NE(nullptr, log.track(3));
    EXPECT_FALSE(log.track(3)->copyCrc);
    EXPECT_EQ(0xCAFEBABEu, log.track(3)->copyCrcWithoutNullSamples.value_or(0));

    // The setting applies in the same way to the single CRC of an image-mode log.
    const ExtractionLog image = readOk(
        replaced(kImageModeLog, "CRC calculations       : Yes", "CRC calculations       : No"));
    EXPECT_FALSE(image.rangeCrc);
    EXPECT_EQ(0x9E8D7C6Bu, image.rangeCrcWithoutNullSamples.value_or(0));

    // In German, as the log's language says it.
    const std::vector<uint8_t> german =
        readFileBytes(testProgramFolder() + "translated-logs\\de-track-utf8.log");
    // The phrase and its answer, Ja or Nein, must both be understood in the log's language. The
    // translated logs have CRCs of their own, so track 3 is 0x33333333 here and not 0xCAFEBABE.
    const ExtractionLog nein =
        readOk(replaced(std::string(german.begin(), german.end()), "Berechnungen ein       : Ja",
                        "Berechnungen ein       : Nein"));
    ASSERT_NE(nullptr, nein.track(3));
    EXPECT_FALSE(nein.track(3)->copyCrc);
    EXPECT_EQ(0x33333333u, nein.track(3)->copyCrcWithoutNullSamples.value_or(0));
}

// The whole image has one CRC, so the tracks are known from the AccurateRip summary alone: each
// has a verdict but no Copy CRC.
TEST(ExtractionLog, AnImageModeLogGivesTheRangeCrcAndASummaryLineATrack) {
    const ExtractionLog log = readOk(utf16Bytes(kImageModeLog, false, true));
    EXPECT_EQ(LogForm::ImageMode, log.form);
    EXPECT_EQ(0x9E8D7C6Bu, log.rangeCrc.value_or(0));
    ASSERT_EQ(3u, log.tracks.size());
    for (const LoggedTrack& track : log.tracks)
        EXPECT_FALSE(track.copyCrc) << "track " << track.number;
    EXPECT_EQ(AccurateRipVerdict::Accurate, log.tracks[0].accurateRip.verdict);
    EXPECT_EQ(0x5D3E2F1Au, log.tracks[0].accurateRipV2.value_or(0));
    EXPECT_EQ(9, log.tracks[1].accurateRip.confidence.value_or(-1));
    // The version tag is read for each line, not once for the log: this track is marked v1 between
    // two marked v2, and its checksum must not land in the v2 field.
    EXPECT_EQ(0x6E4F3A2Bu, log.tracks[1].accurateRipV1.value_or(0)) << "(AR v1)";
    EXPECT_FALSE(log.tracks[1].accurateRipV2);
    EXPECT_EQ(AccurateRipVerdict::NotAccurate, log.tracks[2].accurateRip.verdict);
    EXPECT_EQ(0x01020304u, log.tracks[2].accurateRip.databaseValue.value_or(0));
    // In this form the line itself names the track, and it is kept whole, double spaces included,
    // whereas a track-mode result line has no track number in it.
    EXPECT_EQ("Track  3  cannot be verified as accurate (confidence 2)  [7F5A4B3C], "
              "AccurateRip returned [01020304]  (AR v2)",
              log.tracks[2].accurateRip.line);
    expectThreeTrackToc(log.toc);
}

TEST(ExtractionLog, ASignatureLogGivesBothCrcsBothChecksumsAndTheDataSession) {
    // The same text as plain bytes and as UTF-16, so that the reading of this form does not hang
    // on the encoding.
    for (const std::string& bytes : {kSignatureLog, utf16Bytes(kSignatureLog, false, true)}) {
        const ExtractionLog log = readOk(bytes);
        EXPECT_EQ(LogForm::Signatures, log.form);
        EXPECT_EQ(0x3C2B1A09u, log.rangeCrc.value_or(0));
        EXPECT_EQ(0x4D3C2B1Au, log.rangeCrcWithoutNullSamples.value_or(0));
        // Two tracks here but three in the table of contents below: the data track was not ripped
        // as audio and has no CRCs, yet it keeps its place on the disc.
        ASSERT_EQ(2u, log.tracks.size());
        const LoggedTrack& one = log.tracks[0];
        EXPECT_EQ(1, one.number);
        // This form prints both CRCs of a track, so both fields are filled at once, and so are
        // both AccurateRip versions below.
        EXPECT_EQ(0x1A2B3C4Du, one.copyCrc.value_or(0));
        EXPECT_EQ(0x2B3C4D5Eu, one.copyCrcWithoutNullSamples.value_or(0));
        EXPECT_EQ(0x6F1A9E5Bu, one.accurateRipV1.value_or(0));
        EXPECT_EQ(0x88A6E4D0u, one.accurateRipV2.value_or(0));
        EXPECT_EQ(AccurateRipVerdict::Accurate, one.accurateRip.verdict);
        // The matches of the two versions are added up: 3 for v1 and 14 for v2.
        EXPECT_EQ(17, one.accurateRip.confidence.value_or(-1)) << "3 + 14";
        EXPECT_EQ("->Accurately ripped (v1+v2, confidence 3+14/17)", one.accurateRip.line);
        const LoggedTrack& two = log.tracks[1];
        EXPECT_EQ(0x0BADF00Du, two.copyCrc.value_or(0));
        EXPECT_EQ(AccurateRipVerdict::NotAccurate, two.accurateRip.verdict);
        EXPECT_EQ("->Rip may not be accurate.", two.accurateRip.line);

        ASSERT_EQ(3u, log.toc.tracks.size());
        // The outer parentheses are needed: the macro would otherwise split its arguments at the
        // commas within the braces. Of the track made here, just the offset is compared.
        EXPECT_EQ((TocTrack{2, 9000, true, 1}.offset), log.toc.tracks[1].offset);
        EXPECT_EQ(41400u, log.toc.tracks[2].offset);
        EXPECT_FALSE(log.toc.tracks[2].audio);
        // The gap from the audio's end to 41400 puts the data track in the second session.
        EXPECT_EQ(2, log.toc.tracks[2].session);
        EXPECT_EQ(46400u, log.toc.leadOut);
    }
}

// The English logs as make_translated_logs.py writes them in each language
// (the ANSI ones need the system's code pages: verify reads those).
TEST(ExtractionLog, EveryLanguagesLogIsReadToTheEnglishOnesValues) {
    const std::string made = testProgramFolder() + "translated-logs\\";
    // The codes are the first part of the file names. English is not among them, as it is the
    // reference the others are held against.
    const char* const languages[] = {"bg", "cs", "de", "es", "fr", "it", "jp", "ko",
                                     "nl", "pl", "ru", "se", "sk", "sr", "zh"};
    for (const char* form : {"track", "image"})
        for (const char* encoding : {"utf16", "utf8", "utf8bom"}) {
            // Builds a name such as de-track-utf8.log and reads it through readOk, so a phrase
            // that is read with a warning fails here too, before any value is compared.
            const auto read = [&](const std::string& language) {
                const std::vector<uint8_t> bytes =
                    readFileBytes(made + language + "-" + form + "-" + encoding + ".log");
                return readOk(std::string(bytes.begin(), bytes.end()));
            };
            const ExtractionLog english = read("en");
            // The English log is checked against fixed values first. Without that, a fault common
            // to all the languages would leave them equal to each other and go unseen.
            ASSERT_EQ(3u, english.tracks.size()) << form << encoding;
            EXPECT_EQ("English", english.language);
            EXPECT_EQ("Exact Audio Copy", english.ripper);
            EXPECT_EQ("V1.0 beta 3", english.version);
            EXPECT_EQ("14. March 2021", english.date);
            // An image-mode log has no Copy CRC for a track, so the missing value shows as 0.
            EXPECT_EQ(std::string(form) == "track" ? 0x11111111u : 0u,
                      english.tracks[0].copyCrc.value_or(0));
            EXPECT_EQ(0x52222222u, english.tracks[1].accurateRipV2.value_or(0));
            EXPECT_EQ(0x55667788u, english.tracks[1].accurateRip.databaseValue.value_or(0));
            EXPECT_EQ(12, english.tracks[0].accurateRip.confidence.value_or(0));
            for (const char* language : languages) {
                SCOPED_TRACE(std::string(language) + "-" + form + "-" + encoding);
                const ExtractionLog log = read(language);
                EXPECT_EQ(english.form, log.form);
                EXPECT_FALSE(log.language.empty());
                EXPECT_NE("English", log.language);
                EXPECT_EQ(english.ripper, log.ripper);
                // Optionals are compared as they are, without value_or: a value missing in one log
                // and present in the other is a difference, and missing in both is equal.
                EXPECT_EQ(english.rangeCrc, log.rangeCrc);
                EXPECT_EQ(english.toc.leadOut, log.toc.leadOut);
                EXPECT_EQ(english.tocLengths, log.tocLengths);
                // Must hold before the loop, which uses one index for both lists.
                ASSERT_EQ(english.tracks.size(), log.tracks.size());
                for (size_t t = 0; t < log.tracks.size(); ++t) {
                    const LoggedTrack &want = english.tracks[t], &got = log.tracks[t];
                    EXPECT_EQ(want.number, got.number);
                    EXPECT_EQ(want.copyCrc, got.copyCrc) << "track " << want.number;
                    EXPECT_EQ(want.copyCrcWithoutNullSamples, got.copyCrcWithoutNullSamples);
                    EXPECT_EQ(want.accurateRipV1, got.accurateRipV1) << "track " << want.number;
                    EXPECT_EQ(want.accurateRipV2, got.accurateRipV2) << "track " << want.number;
                    // The verdict rests on translated phrases, so it is the check most likely to
                    // fail for one language; the result line is printed with it to show the
                    // wording.
                    EXPECT_EQ(want.accurateRip.verdict, got.accurateRip.verdict)
                        << "track " << want.number << ": " << got.accurateRip.line;
                    EXPECT_EQ(want.accurateRip.confidence, got.accurateRip.confidence)
                        << "track " << want.number << ": " << got.accurateRip.line;
                    EXPECT_EQ(want.accurateRip.databaseValue, got.accurateRip.databaseValue)
                        << "track " << want.number << ": " << got.accurateRip.line;
                }
            }
        }
}

// Whipper's log is YAML with fields of its own, but it must fill the same structure as the others,
// down to the same three-track table.
TEST(ExtractionLog, WhippersLogGivesItsTableCrcsAndAccurateRipResults) {
    const ExtractionLog log = readOk(kWhipperLog);
    EXPECT_EQ(LogForm::Whipper, log.form);
    EXPECT_EQ("whipper", log.ripper);
    EXPECT_EQ("0.9.0", log.version);
    EXPECT_EQ("2019-03-03", log.date);
    expectThreeTrackToc(log.toc);
    ASSERT_EQ(3u, log.tracks.size());
    const LoggedTrack& one = log.tracks[0];
    EXPECT_EQ(0x1A2B3C4Du, one.copyCrc.value_or(0));
    EXPECT_EQ(0x6F1A9E5Bu, one.accurateRipV1.value_or(0));
    EXPECT_EQ(0x88A6E4D0u, one.accurateRipV2.value_or(0));
    EXPECT_EQ(AccurateRipVerdict::Accurate, one.accurateRip.verdict);
    // Where both versions match, the confidence taken is v2's; unlike in the signature log, the
    // two are not added.
    EXPECT_EQ(15, one.accurateRip.confidence.value_or(0)) << "v2's";
    const LoggedTrack& two = log.tracks[1];
    EXPECT_EQ(AccurateRipVerdict::NotAccurate, two.accurateRip.verdict);
    EXPECT_EQ(0x55667788u, two.accurateRip.databaseValue.value_or(0));
    // Without a match by v1 its field stays empty, and the line kept is the one for v2, the
    // version that was found but did not agree.
    EXPECT_FALSE(two.accurateRipV1);
    EXPECT_EQ("AccurateRip v2: Found, NO exact match", two.accurateRip.line);
    EXPECT_EQ(AccurateRipVerdict::NotInDatabase, log.tracks[2].accurateRip.verdict);
    EXPECT_EQ(0xCAFEBABEu, log.tracks[2].copyCrc.value_or(0));
    // With no database entry there is no checksum to report, though the Copy CRC above is still
    // read.
    EXPECT_FALSE(log.tracks[2].accurateRipV2);
}

TEST(ExtractionLog, AFileOfSeveralRipsGivesEachWithItsDate) {
    std::vector<ExtractionLog> rips;
    // Three logs of different forms follow one another in one text, so the reader has to find
    // where each starts and choose its form afresh.
    const Outcome read = readExtractionLogs(kImageModeLog + kTrackModeLog + kSignatureLog, rips);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(3u, rips.size());
    EXPECT_EQ(LogForm::ImageMode, rips[0].form);
    EXPECT_EQ("14. March 2021", rips[0].date);
    EXPECT_EQ(0x9E8D7C6Bu, rips[0].rangeCrc.value_or(0));
    EXPECT_EQ(LogForm::TrackMode, rips[1].form);
    // The middle rip has a neighbour on both sides, which makes it the one to show that tracks are
    // not mixed up between rips.
    EXPECT_EQ(0xCAFEBABEu, rips[1].track(3)->copyCrc.value_or(0));
    // The image-mode rip before it does have a range CRC; this one is empty, so each rip starts
    // from a clean record.
    EXPECT_FALSE(rips[1].rangeCrc) << "nothing of the rip before";
    EXPECT_EQ("X Lossless Decoder", rips[2].ripper);
    EXPECT_EQ("20191004", rips[2].version);
    EXPECT_EQ("2021-03-14", rips[2].date);
}

TEST(ExtractionLog, WhatIsNoLogOfTheseFormsIsNotReadAndSaysWhy) {
    const struct {
        const char* what;
        // Samples with zero bytes are built with an explicit length, since a string made from the
        // bare literal would end at the first zero.
        std::string bytes;
        // The error has to say how far recognition got: nothing known, a wrong encoding, or a
        // named ripper whose log still gave no result. The UTF-32 mark begins with the same two
        // bytes as the UTF-16 one, so it must be told apart from it.
        const char* errorPart;
    } cases[] = {
        {"nothing", "", "holds no CRC"},
        {"a cue sheet", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         "holds no CRC"},
        {"UTF-32", std::string("\xFF\xFE\0\0T\0\0\0", 8), "UTF-32"},
        {"bytes of no text", std::string("\x01\x80\xFF\x00\x7F", 5), "holds no CRC"},
        {"an EAC log of no language known, with nothing read",
         "Exact Audio Copy V1.6 from 23. November 2020\r\n\r\nEAC Protokoll vom 1. Mai\r\n",
         "it is Exact Audio Copy V1.6 (a language not known) and holds no CRC"},
        {"whipper's log that is no YAML", "Log created by: whipper 0.9.0\n  : [\n",
         "it is whipper 0.9.0's log, which is not YAML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtractionLog log;
        const Outcome read = readExtractionLog(c.bytes, log);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(std::string::npos, read.error.find(c.errorPart)) << read.error;
    }
}

TEST(ExtractionLog, LinesThatCannotBeReadAreWarnedOfAndTheRestIsRead) {
    const struct {
        const char* what;
        // Each pair alters one place in a log that reads cleanly, so the one warning expected can
        // come from nothing else.
        std::string from, to;
        // The whole text is compared, line numbers included, so lines added to or taken from the
        // sample log above these places change what is expected here. The gap of 100 is 22600 -
        // 22500.
        const char* warning;
    } cases[] = {
        {"a Copy CRC that is no hex number", "Copy CRC CAFEBABE", "Copy CRC CAFEBABG",
         "line 66 of the log: the Copy CRC 'CAFEBABG' is no hex number"},
        {"a track listed twice", "Track  3\r\n", "Track  2\r\n",
         "line 60 of the log: track 2 is listed twice; the first is taken"},
        {"a gap in the table of contents", "     22500    |    29999", "     22600    |    29999",
         "the log's table of contents is not used: a gap of 100 sectors lies before track 3"},
        {"tracks out of order in the table", "        3  |  5:00.00", "        2  |  5:00.00",
         "the log's table of contents is not used: track 2 does not follow track 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtractionLog log;
        // Called directly, since readOk would fail on the very warning that each case wants.
        const Outcome read = readExtractionLog(replaced(kTrackModeLog, c.from, c.to), log);
        // A bad line or an unusable table costs its own value and not the log: the read still
        // counts as successful.
        EXPECT_TRUE(read.ok) << read.error;
        ASSERT_EQ(1u, read.warnings.size()) << read.warningText();
        EXPECT_EQ(c.warning, read.warnings[0]);
        ASSERT_NE(nullptr, log.track(1));
        // Track 1 lies outside the altered places, so its CRC must come through unchanged in each
        // case.
        EXPECT_EQ(0x1A2B3C4Du, log.track(1)->copyCrc.value_or(0)) << "the rest is read";
    }
}

} // namespace
