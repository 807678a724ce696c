#include "host/three_track_disc.h"

#include "support/wav_builder.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const size_t kTrackSectors[] = {20, 15, 25};

const char kSheet[] = "FILE \"disc.bin\" BINARY\r\n"
                      "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                      "  TRACK 02 AUDIO\r\n    INDEX 01 00:00:20\r\n"
                      "  TRACK 03 AUDIO\r\n    INDEX 01 00:00:35\r\n";

} // namespace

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
        track.sums = oracle::accurateRip(words, t == 0, t + 1 == count);
        image = image + track.pcm;
        tracks.push_back(track);
    }
    writeFileBytes(host.file("disc.bin"), image);
    writeFileBytes(host.file("disc.cue"), textBytes(kSheet));
    return tracks;
}

std::string hex(uint32_t value, bool upper) {
    char text[9];
    std::snprintf(text, sizeof text, upper ? "%08X" : "%08x", value);
    return text;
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
