// Which samples of a CD image belong to which track. A track runs from its
// INDEX 01 to the next track's INDEX 01, so the pregap of a track (INDEX 00
// to INDEX 01) stays with the track before it, as CD rippers do by default;
// the last track runs to the end of the last file. Audio before the first
// track's INDEX 01 (a hidden first-track pregap) belongs to no track.
// Pure arithmetic over the parsed sheet and the files' lengths: no Windows.
#pragma once

#include "cue_sheet.h"

#include <cstdint>
#include <string>
#include <vector>

// A run of sample frames (4 bytes each) in one of the sheet's files.
struct AudioSegment {
    size_t fileIndex = 0;
    uint64_t firstFrame = 0; // counted from the start of that file's audio
    uint64_t frameCount = 0;
};

struct PlannedTrack {
    const CueTrack* track = nullptr;
    std::vector<AudioSegment> segments;
    uint64_t frameCount = 0;
};

struct RipPlan {
    std::vector<PlannedTrack> tracks; // the audio tracks, in order
    uint64_t hiddenPregapFrames = 0;  // audio before the first track, not ripped
    std::vector<std::string> notes;   // skipped data tracks and the like
};

// fileFrames[i]: sample frames of audio in sheet.files[i] (0 for a file that
// only holds data tracks and is not read). False with `error` set when a track
// starts outside its file or not after the track before it.
bool planRip(const CueSheet& sheet, const std::vector<uint64_t>& fileFrames, RipPlan& plan,
             std::string& error);
