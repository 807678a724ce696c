// Reads an MP3 file as any program may have written it: an ID3v2 tag at the
// start, an APEv2 and an ID3v1 tag at the end, and between them MPEG audio
// frames of any version, layer and bitrate (free format too), the first of
// them perhaps an info frame (Xing, Info, LAME, VBRI) that holds no audio.
// Junk between the frames and a last frame cut short are found and named
// with their byte offsets; the walk finds the frames after junk again. Reads
// a file of any size through a byte source, as the strict walk of
// mp3_frames.h does.
#pragma once

#include "formats/id3v2_tag.h"
#include "formats/mp3_frames.h"
#include "formats/mp3_info_frame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Mp3TagSpan {
    uint64_t offset = 0;
    uint64_t bytes = 0;
};

struct Mp3Survey {
    std::optional<Id3v2Header> id3v2; // at byte 0
    std::vector<uint8_t> id3v2Bytes;  // the whole tag, when it is 64 MB at most
    std::optional<Mp3InfoFrame> infoFrame;
    uint64_t infoFrameOffset = 0;
    uint64_t audioFrames = 0; // frames of audio, the info frame not counted
    uint64_t audioBytes = 0;
    uint64_t decodedSamples = 0; // per channel, as the frames decode
    std::optional<Mp3TagSpan> apeTag;
    std::optional<Mp3TagSpan> id3v1Place;
    Id3v1Fields id3v1{};
    // What is out of place, each with its byte offset; empty for a sound file.
    std::vector<std::string> problems;

    // The track's samples per channel: the frames' own, or those the info
    // frame counts, less the encoder delay and padding that LAME's extension
    // gives.
    uint64_t trackSamples(uint32_t samplesPerFrame) const;
};

// visit: each audio frame in turn (free-format frames with their measured
// length in frameBytes), the info frame not among them.
Mp3Survey surveyMp3File(uint64_t size, const Mp3ByteSource& read, const Mp3FrameVisitor& visit);
