// verify against the logs people keep: EAC's in every language of its
// phrase table and every encoding (made by make_translated_logs.py),
// whipper's YAML, files of several rips, headings spelt otherwise, and
// files that are no log at all.
#include "host/served_disc_test.h"
#include "support/hex_text.h"
#include "support/scratch_folder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Bytes go over one for one, so the byte order mark and the 8-bit text built as std::string below
// reach the log file as written, with no conversion of encoding.
Bytes toBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// `from` replaced by `to` everywhere in the bytes, as ASCII and as UTF-16
// little-endian: the stand-ins are decimal digits, no part of another
// character in any code page.
void replaceAll(Bytes& bytes, const std::string& from, const std::string& to) {
    // The two passes do not disturb each other: in UTF-16 a zero byte parts the digits, so the
    // narrow pattern finds nothing there, and 8-bit text has no zero bytes for the wide pattern to
    // match.
    for (bool wide : {false, true}) {
        Bytes find, put;
        for (char c : from) {
            find.push_back(static_cast<uint8_t>(c));
            if (wide)
                find.push_back(0);
        }
        for (char c : to) {
            put.push_back(static_cast<uint8_t>(c));
            if (wide)
                put.push_back(0);
        }
        for (auto at = std::search(bytes.begin(), bytes.end(), find.begin(), find.end());
             at != bytes.end(); at = std::search(at, bytes.end(), find.begin(), find.end()))
            at = std::copy(put.begin(), put.end(), at);
    }
}

// `folder` must end in a backslash, since the pattern is appended to it directly. A folder that is
// missing or holds no log gives an empty list, not a failure, so the caller has to check the
// count.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*.log").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already filled `found` with the first match, so the name is taken before
    // the next one is asked for.
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    // The order of a Windows file search depends on the file system; sorting makes the order of
    // the logs the same everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// The "  log: ..." lines verify printed for one sheet, in order.
std::vector<std::string> logLines(const std::string& out) {
    std::vector<std::string> lines;
    // On a last line with no line break find_first_of gives npos, and npos - at is still a length
    // beyond the end, so substr takes the rest of the text.
    for (size_t at = out.find("  log: "); at != std::string::npos; at = out.find("  log: ", at + 1))
        lines.push_back(out.substr(at, out.find_first_of("\r\n", at) - at));
    return lines;
}

// Adds to the served disc's fixture the two steps these tests share: filling a generated log with
// the disc's real checksums, and running verify with a log lying beside the sheet.
class LogLanguagesTest : public ServedDiscTest {
  protected:
    // The disc's values in place of the generated logs' stand-ins.
    Bytes withDiscValues(Bytes log) const {
        for (size_t t = 0; t < 3; ++t) {
            replaceAll(log, std::string(8, static_cast<char>('1' + t)), hex(tracks_[t].crc, true));
            replaceAll(log, "5" + std::string(7, static_cast<char>('1' + t)),
                       hex(tracks_[t].sums.v2, true));
        }
        // The CRC of a whole image runs over the audio of all three tracks without a break, so it
        // is computed from the joined samples and not from the tracks' own CRCs.
        const Bytes whole = tracks_[0].pcm + tracks_[1].pcm + tracks_[2].pcm;
        replaceAll(log, "44444444", hex(oracle::bitwiseCrc32(whole), true));
        return log;
    }

    // The command names only the sheet: verify has to find the log in the folder by itself. The
    // log is deleted after the run, so that several calls in one test, and a plain run, do not
    // meet the log of an earlier one.
    HostRun verifyWithLog(const Bytes& log, const std::string& name = "disc.log") const {
        writeFileBytes(host_.file(name), log);
        const HostRun run = host_.run({"verify", "disc.cue"});
        DeleteFileA(host_.file(name).c_str());
        return run;
    }
};

TEST_F(LogLanguagesTest, EveryLanguageInEveryEncodingIsReadToTheEnglishLogsValues) {
    const std::string made = testProgramFolder() + "translated-logs\\";
    const std::vector<std::string> logs = filesIn(made);
    // Fixed at 128, and an ASSERT: with an empty folder the loops below would check nothing, and
    // the count of warnings would compare 0 with 0.
    ASSERT_EQ(logs.size(), 16u * 2 * 4) << "16 languages, 2 forms, 4 encodings in " << made;
    // One sheet a log, all verified by one run, in the order of their names.
    const Bytes image = readFileBytes(host_.file("disc.bin"));
    const Bytes sheet = readFileBytes(host_.file("disc.cue"));
    CreateDirectoryA(host_.file("logs").c_str(), nullptr);
    for (const std::string& name : logs) {
        // The last four characters are ".log"; what is left names the folder, and is found again
        // in verify's heading below.
        const std::string folder = host_.file("logs\\" + name.substr(0, name.size() - 4));
        CreateDirectoryA(folder.c_str(), nullptr);
        writeFileBytes(folder + "\\disc.bin", image);
        writeFileBytes(folder + "\\disc.cue", sheet);
        writeFileBytes(folder + "\\disc.log", withDiscValues(readFileBytes(made + name)));
    }
    // The output is cut into sections below on the assumption that the lines of one sheet stand
    // together, which is why a single job is asked for.
    const HostRun run = host_.run({"verify", "logs", "--recurse", "-j", "1"});
    EXPECT_EQ(run.exitCode, 0u) << describeRun(run);
    // Copy CRC and v2 of tracks 1 and 2, track 3's Copy CRC; an image rip's
    // summary gives v2 alone, and nothing of track 3, not in the database.
    const std::vector<std::string> track = {"  log: agrees (2 values)", "  log: agrees (2 values)",
                                            "  log: agrees (1 value)"};
    // Three lines for the tracks and a fourth for the image as a whole, whose CRC withDiscValues
    // put in place of 44444444.
    const std::vector<std::string> image_ = {"  log: agrees (1 value)", "  log: agrees (1 value)",
                                             "  log: no value for this track",
                                             "  log: agrees (1 value)"};
    for (size_t i = 0; i < logs.size(); ++i) {
        const std::string name = logs[i].substr(0, logs[i].size() - 4);
        const std::string heading = "Verifying 3 tracks of logs\\" + name + "\\disc.cue against ";
        const size_t start = run.out.find(heading);
        ASSERT_NE(start, std::string::npos) << name << "\n" << describeRun(run);
        // A section reaches to the next sheet's heading. The last has none after it: `end` is then
        // npos, and substr stops at the end of the output.
        const size_t end = run.out.find("Verifying 3 tracks", start + 1);
        const std::string section = run.out.substr(start, end - start);
        EXPECT_EQ(logLines(section), name.find("-image-") != std::string::npos ? image_ : track)
            << name << "\n"
            << section;
        EXPECT_TRUE(contains(run.err, "logs\\" + name + "\\disc.cue: ") == false) << name;
    }
    // Track 2 "cannot be verified as accurate", in every language.
    size_t warned = 0;
    for (size_t at = run.err.find("track 2: the extraction log says it was not accurately ripped");
         at != std::string::npos;
         at = run.err.find("track 2: the extraction log says it was not accurately ripped", at + 1))
        ++warned;
    // Exactly one warning a log: a language whose phrase is not recognised makes the count too
    // small, and a warning given twice makes it too large. The exit code checked above is 0 all
    // the same, so the warning alone does not fail a disc.
    EXPECT_EQ(warned, logs.size()) << run.err;
}

// EAC's log of the disc at `date`, with a table of `sectors`, each track's
// Copy CRC `crcs`.
std::string eacRip(const std::string& date, const std::vector<int>& sectors,
                   const std::vector<uint32_t>& crcs) {
    // The times in the table are all zero; the lengths of the tracks are carried by the start and
    // end sectors alone.
    std::string log = "Exact Audio Copy V1.0 beta 3 from 29. August 2011\r\n\r\n"
                      "EAC extraction logfile from " +
                      date +
                      ", 20:15\r\n\r\nTOC of the extracted CD\r\n\r\n"
                      "     Track |   Start  |  Length  | Start sector | End sector \r\n"
                      "    ---------------------------------------------------------\r\n";
    int start = 0;
    for (size_t t = 0; t < sectors.size(); ++t) {
        // The end sector is the track's last one, not the one after it: lengths of 20, 15 and 25
        // give 0 to 19, 20 to 34 and 35 to 59.
        log += "        " + std::to_string(t + 1) + "  |  0:00.00 |  0:00.00 |  " +
               std::to_string(start) + "    |  " + std::to_string(start + sectors[t] - 1) +
               "   \r\n";
        start += sectors[t];
    }
    log += "\r\n";
    // The track blocks follow `crcs`, not the table, and the two may differ in length: an empty
    // `crcs` makes a log with a table and no checksum, and a fourth CRC makes a block for a track
    // the table does not list.
    for (size_t t = 0; t < crcs.size(); ++t)
        log += "Track  " + std::to_string(t + 1) + "\r\n\r\n     Copy CRC " + hex(crcs[t], true) +
               "\r\n     Copy OK\r\n\r\n";
    // The closing line and the blank one after it let several of these logs be joined into one
    // file with plain +.
    return log + "End of status report\r\n\r\n";
}

TEST_F(LogLanguagesTest, OfSeveralRipsInOneFileTheOneOfTheDiscIsHeldAgainstIt) {
    // The disc's own CRCs go into the rip that should be chosen and made-up ones into the others,
    // so a wrong choice shows as a log that differs and not just as another date.
    const std::vector<uint32_t> right = {tracks_[0].crc, tracks_[1].crc, tracks_[2].crc};
    const std::vector<uint32_t> wrong = {1, 2, 3, 4};
    // The disc's tracks are 20, 15 and 25 sectors long. This rip has the same three and one more;
    // the next has the right number of tracks, but its third is one sector too long. Each can be
    // ruled out by its table alone.
    const std::string another = eacRip("2. March 2019", {20, 15, 25, 30}, wrong);
    const std::string longer = eacRip("4. March 2019", {20, 15, 26}, wrong);
    const std::string ours = eacRip("3. March 2019", {20, 15, 25}, right);

    // The fitting rip stands in the middle, so neither taking the first nor taking the last would
    // pass.
    const HostRun run = verifyWithLog(toBytes(another + ours + longer));
    EXPECT_EQ(run.exitCode, 0u) << describeRun(run);
    EXPECT_TRUE(contains(run.out, "the log's 2nd rip, 3. March 2019, is the one of this disc "
                                  "(the file holds 3)"))
        << describeRun(run);
    EXPECT_EQ(logLines(run.out), std::vector<std::string>(3, "  log: agrees (1 value)")) << run.out;

    // Of two that fit, the last; of none, a note naming each one's mismatch.
    const HostRun twice = verifyWithLog(toBytes(eacRip("1. May 2018", {20, 15, 25}, wrong) + ours));
    // Both tables fit here and only the second rip has the right CRCs, so exit code 0 also shows
    // that the first was not held against the disc.
    EXPECT_EQ(twice.exitCode, 0u) << describeRun(twice);
    EXPECT_TRUE(contains(twice.out, "the log's 2nd rip, 3. March 2019,")) << twice.out;

    const HostRun none = verifyWithLog(toBytes(another + longer));
    // A log of other discs is no failure: the disc is verified as if the log were not there.
    EXPECT_EQ(none.exitCode, 0u) << describeRun(none);
    EXPECT_TRUE(contains(none.out, "none of its 2 rips is of this disc (3 audio tracks): the 1st: "
                                   "it has 4 tracks; the 2nd: its track 3 is 26 sectors long, "
                                   "the disc's 25; verifying without it"))
        << describeRun(none);
    EXPECT_FALSE(contains(none.out, "against disc.log")) << none.out;
}

TEST_F(LogLanguagesTest, HeadingsAndCrcLinesSpeltOtherwiseAreReadByTheirShape) {
    // This log has no table of sectors, so nothing but the headings says which track a CRC belongs
    // to. Track 1 gives a Test CRC as well as a Copy CRC, yet one value is expected to be counted.
    // Track 3's CRC has its lowest bit flipped, which makes it differ whatever the audio is.
    const std::string log = "Exact Audio Copy V0.99 prebeta 5 from 4. May 2009\r\n\r\n"
                            "EAC extraction logfile from 5. May 2009, 10:00\r\n\r\n"
                            "Track 01\r\n\r\n     Test CRC " +
                            hex(tracks_[0].crc, true) + "\r\n     Copy CRC " +
                            hex(tracks_[0].crc, true) + "\r\n\r\nTitle   2\r\n\r\n     CRC " +
                            hex(tracks_[1].crc, true) + "\r\n\r\nTRACK  3\r\n\r\n     Copy CRC " +
                            hex(tracks_[2].crc ^ 1, true) + "\r\n";
    const HostRun run = verifyWithLog(toBytes(log));
    // A CRC that contradicts the rip does fail the run, unlike the warnings and notes of the other
    // tests.
    EXPECT_EQ(run.exitCode, 1u) << describeRun(run);
    EXPECT_EQ(logLines(run.out),
              (std::vector<std::string>{"  log: agrees (1 value)", "  log: agrees (1 value)",
                                        "  log: differs: Copy CRC: the log has " +
                                            hex(tracks_[2].crc ^ 1, true) + ", the rip gives " +
                                            hex(tracks_[2].crc, true)}))
        << run.out;

    // Read, but with no value of a track: said for that track; with none
    // at all, no "against".
    const HostRun partly = verifyWithLog(toBytes(
        "Exact Audio Copy V1.6 from 23. November 2020\r\n\r\nTrack  2\r\n\r\n     Copy CRC " +
        hex(tracks_[1].crc, true) + "\r\n"));
    EXPECT_TRUE(contains(partly.out, "against disc.log")) << partly.out;
    EXPECT_EQ(logLines(partly.out),
              (std::vector<std::string>{"  log: no value for this track", "  log: agrees (1 value)",
                                        "  log: no value for this track"}))
        << partly.out;
    // The table fits the disc, so the log is not turned down as another disc's; the lack of any
    // checksum is the only reason left for the note.
    const HostRun nothing = verifyWithLog(toBytes(eacRip("3. March 2019", {20, 15, 25}, {})));
    EXPECT_EQ(nothing.exitCode, 0u) << describeRun(nothing);
    EXPECT_FALSE(contains(nothing.out, "against disc.log")) << nothing.out;
    EXPECT_TRUE(contains(nothing.out, "note: the log disc.log (Exact Audio Copy V1.0 beta 3 "
                                      "(English)) gives no CRC or AccurateRip checksum"))
        << nothing.out;
}

TEST_F(LogLanguagesTest, WhippersLogIsRead) {
    std::string log = "Log created by: whipper 0.9.0 (internal logger)\n"
                      "Log creation date: 2019-03-03T12:00:00Z\n\n"
                      "Ripping phase information:\n  Drive: HL-DT-ST BD-RE  WH16NS40\n"
                      "  Read offset correction: 6\n\n"
                      "TOC:\n";
    // Four entries for three tracks: the last is the sector after the disc's end, so that starts[t
    // + 1] - 1 gives track 3 its end too, 59.
    const int starts[] = {0, 20, 35, 60};
    for (int t = 0; t < 3; ++t)
        log += "  " + std::to_string(t + 1) + ":\n    Start: 00:00:00\n    Length: 00:00:00\n" +
               "    Start sector: " + std::to_string(starts[t]) +
               "\n    End sector: " + std::to_string(starts[t + 1] - 1) + "\n\n";
    log += "Tracks:\n";
    for (int t = 0; t < 3; ++t) {
        // The v2 Remote CRC is never the disc's, while the Local CRC is, so agreement shows that
        // the local value is the one compared. Track 2 has the right Local CRC but a result of no
        // exact match: its values agree and it is still warned about.
        const ProvedTrack& track = tracks_[static_cast<size_t>(t)];
        log += "  " + std::to_string(t + 1) + ":\n    Filename: ./0" + std::to_string(t + 1) +
               ".flac\n    Pre-gap length: 00:00:02\n    Peak level: 0.990814\n" +
               "    Test CRC: " + hex(track.crc, true) + "\n    Copy CRC: " + hex(track.crc, true) +
               "\n    AccurateRip v1:\n      Result: Found, exact match\n      Confidence: 10\n" +
               "      Local CRC: " + hex(track.sums.v1, true) +
               "\n      Remote CRC: " + hex(track.sums.v1, true) + "\n    AccurateRip v2:\n" +
               (t == 1 ? "      Result: Found, NO exact match\n      Confidence: 2\n"
                       : "      Result: Found, exact match\n      Confidence: 15\n") +
               "      Local CRC: " + hex(track.sums.v2, true) + "\n      Remote CRC: 0BADF00D\n" +
               "    Status: Copy OK\n\n";
    }
    log += "Conclusive status report:\n  AccurateRip summary: Some tracks could not be verified\n"
           "  Health status: No errors occurred\n  EOF: End of status report\n\n"
           "SHA-256 hash: 5D62B3A1E2F34C5D6E7F8091A2B3C4D5E6F708192A3B4C5D6E7F8091A2B3C4D5\n";
    const HostRun run = verifyWithLog(toBytes(log));
    EXPECT_EQ(run.exitCode, 0u) << describeRun(run);
    EXPECT_TRUE(contains(run.out, "against disc.log")) << run.out;
    // The three values are the Copy CRC and the local v1 and v2 sums; the Test CRC is not counted,
    // as in the EAC log above.
    EXPECT_EQ(logLines(run.out), std::vector<std::string>(3, "  log: agrees (3 values)"))
        << run.out;
    EXPECT_TRUE(contains(run.err + run.out, "track 2: the extraction log says it was not "
                                            "accurately ripped (AccurateRip v2: Found, NO exact "
                                            "match)"))
        << describeRun(run);

    // One that is not YAML is a note that names it.
    const HostRun broken = verifyWithLog(toBytes(log.substr(0, 200) + "\n  : [\n"));
    // The first 200 characters keep the line naming whipper and its version, so the log is still
    // recognised as whipper's; the bracket left open after them is what makes it invalid YAML.
    EXPECT_EQ(broken.exitCode, 0u) << describeRun(broken);
    EXPECT_TRUE(contains(broken.out, "it is whipper 0.9.0's log, which is not YAML")) << broken.out;
}

TEST_F(LogLanguagesTest, WhatIsNoLogIsANoteInABoundedTimeAndNothingElseChanges) {
    // Run before any log is written, as the measure for the cases below: a file that is no log
    // must leave the log lines just as they are here.
    const HostRun plain = host_.run({"verify", "disc.cue"});
    ASSERT_EQ(plain.exitCode, 0u) << describeRun(plain);
    Bytes junk(300000);
    // A linear congruential generator with a fixed seed, so the junk is the same on every run. It
    // wraps in 32 bits, and each byte is taken from bit 16 up because the low bits of such a
    // generator repeat after a short period.
    uint32_t seed = 12345;
    for (uint8_t& byte : junk)
        byte = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    Bytes oddUtf16 = toBytes(std::string("\xFF\xFE", 2));
    for (char c : std::string("Exact Audio Copy V1.6\r\n\r\nTrack  1\r\n\r\n     Copy CRC 1A2B3C4"))
        oddUtf16 = oddUtf16 + Bytes{static_cast<uint8_t>(c), 0};
    // The last CRC digit is half a UTF-16 unit: after the mark and the two-byte characters this
    // lone byte makes the length odd, and a reader going by pairs would step past the end.
    oddUtf16.push_back('D');
    Bytes huge(50u << 20, 'A');
    const struct {
        // The buffers are held by reference, which spares a copy of the 50 MB; they are declared
        // before the table and outlive it. For the odd UTF-16 only the start of the note is fixed,
        // so its reason may be worded freely.
        const char* what;
        const Bytes& bytes;
        const char* note;
    } cases[] = {
        {"binary junk", junk, "note: the log disc.log is not read: it holds no CRC"},
        {"UTF-16 of an odd byte count", oddUtf16, "note: the log disc.log "},
        {"50 MB", huge, "note: the log disc.log is too large to be an extraction log"},
    };
    for (const auto& c : cases) {
        // The time includes writing and deleting the log as well as the run, so the limit is a
        // generous one, meant to catch a reader that hangs or slows down badly on such input.
        const ULONGLONG start = GetTickCount64();
        const HostRun run = verifyWithLog(c.bytes);
        EXPECT_LT(GetTickCount64() - start, 15000u) << c.what;
        EXPECT_EQ(run.exitCode, 0u) << c.what << describeRun(run);
        EXPECT_TRUE(contains(run.out, c.note)) << c.what << describeRun(run);
        EXPECT_FALSE(contains(run.out, "against disc.log")) << c.what << run.out;
        EXPECT_EQ(logLines(run.out), logLines(plain.out)) << c.what;
    }
}

} // namespace
