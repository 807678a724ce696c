/*
 * Builds a small audio CD image with its cue sheet in the test host's folder, together with what
 * the tests hold it against: ripper logs and AccurateRip files. The samples, CRC and AccurateRip
 * sums of each track go back to the caller, who puts those values, or altered ones, into the log
 * and record builders. serveDiscFile then writes finished records under the folders and file name
 * that belong to this disc's IDs.
 */
#include "host/three_track_disc.h"

#include "support/hex_text.h"
#include "support/wav_builder.h"

#include <windows.h>

#include <cstring>
#include <iterator>

namespace {

// Lengths in sectors. Their running total gives the starts 0, 20 and 35 in kSheet and the lead-out
// at 60 from which the IDs are worked out, so a change here must be made there too.
const size_t kTrackSectors[] = {20, 15, 25};

const char kSheet[] = "FILE \"disc.bin\" BINARY\r\n"
                      "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                      "  TRACK 02 AUDIO\r\n    INDEX 01 00:00:20\r\n"
                      "  TRACK 03 AUDIO\r\n    INDEX 01 00:00:35\r\n";

// Lowest byte first: 0x06000003 is appended as 03 00 00 06.
void putWord(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

// Tracks at sectors 0, 20 and 35, the lead-out at 60:
//   id1 = 0 + 20 + 35 + 60 = 115 (0x73)
//   id2 = 1*1 + 20*2 + 35*3 + 60*4 = 386 (0x182)
//   FreeDB: starts at 2, 2 and 2 s of disc time: digit sum 6; 0 s long; 3 tracks
const char kThreeTrackDiscFile[] = "dBAR-003-00000073-00000182-06000003.bin";

std::vector<ProvedTrack> writeThreeTrackDisc(const HostInstall& host) {
    std::vector<ProvedTrack> tracks;
    Bytes image;
    const size_t count = std::size(kTrackSectors);
    for (size_t t = 0; t < count; ++t) {
        ProvedTrack track;
        track.pcm = numberedPcm(kTrackSectors[t] * kSector, static_cast<uint16_t>(t + 3));
        track.crc = oracle::bitwiseCrc32(track.pcm);
        std::vector<uint32_t> words(track.pcm.size() / 4);
        std::memcpy(words.data(), track.pcm.data(), track.pcm.size());
        // The first and last tracks are flagged because AccurateRip leaves out samples at the two
        // ends of the disc.
        track.sums = oracle::accurateRip(words, t == 0, t + 1 == count);
        image = image + track.pcm;
        tracks.push_back(track);
    }
    writeFileBytes(host.file("disc.bin"), image);
    writeFileBytes(host.file("disc.cue"), textBytes(kSheet));
    return tracks;
}

std::vector<oracle::AccurateRipSums> shiftedSums(const std::vector<ProvedTrack>& tracks,
                                                 int offset) {
    // The whole disc is handed over for each track, because a shifted track takes in its
    // neighbour's frames: at offset 6, track 1 ends with the first 6 frames of track 2.
    std::vector<std::vector<uint32_t>> disc;
    for (const ProvedTrack& track : tracks) {
        disc.emplace_back(track.pcm.size() / 4);
        std::memcpy(disc.back().data(), track.pcm.data(), track.pcm.size());
    }
    std::vector<oracle::AccurateRipSums> sums;
    for (size_t t = 0; t < disc.size(); ++t)
        sums.push_back(oracle::accurateRipShifted(disc, t, offset));
    return sums;
}

// A track rip's log: each track's Copy CRC, and `track3Status` under track 3
// (what AccurateRip said of it).
std::string trackModeLog(const std::vector<uint32_t>& crcs, const std::string& track3Status) {
    std::string log = "Exact Audio Copy V1.6 from 23. November 2020\r\n\r\n"
                      "EAC extraction logfile from 14. March 2021, 20:15\r\n\r\n"
                      "Vantrel Test Band / Proof of Concept\r\n\r\n";
    for (size_t t = 0; t < crcs.size(); ++t) {
        log += "Track  " + std::to_string(t + 1) + "\r\n\r\n     Copy CRC " + hex(crcs[t], true) +
               "\r\n";
        if (t == 2)
            log += track3Status;
        log += "     Copy OK\r\n\r\n";
    }
    return log;
}

// A record is 13 bytes of track count and IDs, then 9 bytes for each track: 13 + 3 * 9 = 40 for
// this disc. id1 is written before id2, though the parameters come the other way round.
Bytes accurateRipRecord(const std::vector<std::pair<int, uint32_t>>& tracks, uint32_t id2,
                        uint32_t id1) {
    Bytes bytes{static_cast<uint8_t>(tracks.size())};
    putWord(bytes, id1);
    putWord(bytes, id2);
    putWord(bytes, kThreeTrackFreedbId);
    for (const auto& [confidence, checksum] : tracks) {
        bytes.push_back(static_cast<uint8_t>(confidence));
        putWord(bytes, checksum);
        putWord(bytes, 0);
    }
    return bytes;
}

std::string serveDiscFile(const std::string& server, const std::string& served,
                          const std::string& name, const Bytes& file) {
    std::string folder = served + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    // The last three hex digits of id1, 00000073, from the end backwards. CreateDirectoryA makes
    // one level at a time, so each parent has to come first.
    for (const char* digit : {"3", "7", "0"}) {
        folder += std::string("\\") + digit;
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    writeFileBytes(folder + "\\" + kThreeTrackDiscFile, file);
    return server + "/files/" + name;
}

std::string imageModeLog(uint32_t rangeCrc) {
    return "Exact Audio Copy V1.6 from 23. November 2020\r\n\r\n"
           "EAC extraction logfile from 14. March 2021, 21:02\r\n\r\n"
           "Vantrel Test Band / Proof of Concept\r\n\r\n"
           "Range status and errors\r\n\r\nSelected range\r\n\r\n"
           "     Copy CRC " +
           hex(rangeCrc, true) + "\r\n     Copy OK\r\n\r\nNo errors occurred\r\n\r\n";
}
