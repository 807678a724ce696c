// A rip's checksums against the extraction log beside its image: the log
// is written here from the true audio's checksums, and the image then has
// one sample flipped in track 2.
#include "support/utf16_text.h"

#include "proof/crc32.h"
#include "proof/extraction_log.h"
#include "core/hex_text.h"
#include "proof/log_comparison.h"
#include "proof/track_checksums.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Ten sectors of 588 frames, 5880 in all: long enough that the first and the last track still
// count frames for AccurateRip once the 2940 at the disc's edge are left out.
constexpr size_t kTrackFrames = 10 * 588;

// The track number sets the tracks apart, and i >> 9 shifts the pattern every 512 bytes, as i * 7
// alone repeats every 256. Byte 512 of track 2 is 3584 + 62 + 1 = 3647, kept as 63.
std::vector<uint8_t> trackAudio(uint32_t track) {
    std::vector<uint8_t> pcm(kTrackFrames * 4);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<uint8_t>(i * 7 + track * 31 + (i >> 9));
    return pcm;
}

// Tracks 1 and 3 are taken as the disc's edges, which changes their AccurateRip sums, so a track
// must be summed under the same number for the log and for the rip.
TrackChecksums checksumsOf(const std::vector<uint8_t>& pcm, uint32_t track) {
    TrackChecksummer checksummer(pcm.size() / 4, DiscEdges{track == 1, track == 3});
    checksummer.add(pcm.data(), pcm.size());
    return checksummer.result();
}

// A track rip's log of the true audio, in UTF-16 as the Windows ripper writes it.
std::string trackModeLog(const std::vector<TrackChecksums>& tracks) {
    std::string log = "Exact Audio Copy V1.6 from 23. November 2020\r\n\r\n"
                      "Null samples used in CRC calculations       : Yes\r\n\r\n";
    // Track 3 gets the line of a failed verification but still its true v2, so its values agree
    // while its status gives a warning.
    for (size_t t = 0; t < tracks.size(); ++t)
        log += "Track  " + std::to_string(t + 1) + "\r\n\r\n     Copy CRC " +
               upperHex(tracks[t].copyCrc) + "\r\n     " +
               (t == 2 ? "Cannot be verified as accurate (confidence 4)  ["
                       : "Accurately ripped (confidence 6)  [") +
               upperHex(tracks[t].accurateRipV2) + "]  (AR v2)\r\n     Copy OK\r\n\r\n";
    return utf16Bytes(log, false, true);
}

TEST(LogComparison, ATrackWithOneSampleFlippedDiffersFromTheLogAndTheOthersAgree) {
    std::vector<std::vector<uint8_t>> image;
    std::vector<TrackChecksums> truth;
    for (uint32_t t = 1; t <= 3; ++t) {
        image.push_back(trackAudio(t));
        truth.push_back(checksumsOf(image.back(), t));
    }
    ExtractionLog log;
    const Outcome read = readExtractionLog(trackModeLog(truth), log);
    ASSERT_TRUE(read.ok) << read.error;

    // Byte 12002 goes from 0x83 to 0x82. The log was made from the sums in truth before this, so
    // it still describes the unflipped audio.
    image[1][4 * 3000 + 2] ^= 0x01; // the right sample of frame 3001
    for (uint32_t t = 1; t <= 3; ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const TrackChecksums ripped = checksumsOf(image[t - 1], t);
        ASSERT_NE(nullptr, log.track(static_cast<int>(t)));
        const LogComparison comparison = compareWithLog(*log.track(static_cast<int>(t)), ripped);
        EXPECT_EQ(2, comparison.valuesCompared) << "the Copy CRC and AccurateRip v2";
        if (t != 2) {
            // The message is evaluated only when the expectation fails, so front() is not called
            // on the empty list of a track that agrees.
            EXPECT_TRUE(comparison.agrees()) << comparison.differences.front();
            continue;
        }
        // Asserted, not expected, since the lines below index both entries, the Copy CRC first.
        ASSERT_EQ(2u, comparison.differences.size());
        EXPECT_EQ("Copy CRC: the log has " + upperHex(truth[1].copyCrc) + ", the rip gives " +
                      upperHex(ripped.copyCrc),
                  comparison.differences[0]);
        EXPECT_EQ("AccurateRip v2: the log has " + upperHex(truth[1].accurateRipV2) +
                      ", the rip gives " + upperHex(ripped.accurateRipV2),
                  comparison.differences[1]);
    }
    // What the log says against a track is a warning, whatever the bytes.
    const LogComparison third = compareWithLog(*log.track(3), truth[2]);
    EXPECT_TRUE(third.agrees());
    ASSERT_EQ(1u, third.warnings.size());
    EXPECT_EQ(0u, third.warnings[0].find(
                      "the extraction log says it was not accurately ripped (Cannot be verified"))
        << third.warnings[0];
}

TEST(LogComparison, AnImageRipsRangeCrcAgainstItsTracksCrcsJoined) {
    std::vector<uint8_t> whole;
    RangeCrcs joined;
    for (uint32_t t = 1; t <= 3; ++t) {
        const std::vector<uint8_t> pcm = trackAudio(t);
        whole.insert(whole.end(), pcm.begin(), pcm.end());
        const TrackChecksums sums = checksumsOf(pcm, t);
        // Joining needs the byte length of the part appended, here 23520, not its frame count. The
        // fold starts from 0, the CRC of no bytes.
        joined.copyCrc = crc32Combine(joined.copyCrc, sums.copyCrc, pcm.size());
    }
    // Plain bytes this time, not UTF-16, and a range section with no track sections.
    const std::string log = "Range status and errors\r\n\r\nSelected range\r\n\r\n"
                            "     Copy CRC " +
                            upperHex(crc32Update(0, whole.data(), whole.size())) + "\r\n";
    ExtractionLog read;
    ASSERT_TRUE(readExtractionLog(log, read).ok);
    const LogComparison agreeing = compareRangeWithLog(read, joined);
    EXPECT_EQ(1, agreeing.valuesCompared);
    EXPECT_TRUE(agreeing.agrees()) << agreeing.differences.front();

    // One changed bit in the joined CRC is enough to give a difference, with the log left as it
    // was read.
    joined.copyCrc ^= 1;
    EXPECT_EQ(1u, compareRangeWithLog(read, joined).differences.size());
}

} // namespace
