// Which bytes of a CD image belong to which audio track. A track runs from
// its INDEX 01 to the next track's INDEX 01, so the pregap of a track (INDEX
// 00 to INDEX 01) stays with the track before it, as CD rippers do by
// default; the last track runs to the end of the last file, and a track may
// run on from one file into the next. Data tracks are never ripped and never
// cost audio: an audio track before one ends where the data track's region
// begins (its first INDEX in the same file, or the end of the audio's file),
// and a file holding only data tracks is never read. Audio before the first
// track's INDEX 01 (a hidden pregap: its INDEX 00, files of its own or the
// start of its file) belongs to no track: rip may write it as track 0.
//
// Inside a file, a time (mm:ss:ff) counts sectors, and each sector takes
// the bytes of the mode of the track whose region it lies in (track_modes.h);
// sectors before a file's first INDEX take the size of that INDEX's track.
// Pure arithmetic over the parsed sheet and the files' sizes: no Windows.
#pragma once

#include "sheets/cue_sheet.h"

#include <cstdint>
#include <string>
#include <vector>

// A run of sample frames (4 bytes each) in one of the sheet's files.
struct AudioSegment {
    size_t fileIndex = 0;
    uint64_t firstByte = 0; // from the start of that file's image data
    uint64_t frameCount = 0;
};

struct PlannedTrack {
    const CueTrack* track = nullptr;
    std::vector<AudioSegment> segments;
    uint64_t frameCount = 0;
};

// Audio before an audio track's INDEX 01 that follows a data track: by the
// pregap rule it would go to the track before, which is not ripped.
struct PregapAfterData {
    int trackNumber = 0;
    uint64_t frames = 0;
};

struct RipPlan {
    std::vector<PlannedTrack> tracks;      // the audio tracks, in order
    uint64_t hiddenPregapFrames = 0;       // audio before the first track, in no track
    std::vector<AudioSegment> hiddenTrack; // where those frames lie
    std::vector<PregapAfterData> pregapsAfterData;
};

// Which of the sheet's files a rip reads: those that audio tracks start in or
// run through. Fails when the audio tracks' places in their files are
// uncertain (the faults that need no file sizes).
Outcome filesToRead(const CueSheet& sheet, std::vector<bool>& read);

// The files that hold only audio before the first track's INDEX 01: a
// hidden track's, which a rip reads where it can (filesToRead leaves them out).
std::vector<bool> hiddenTrackFiles(const CueSheet& sheet);

// fileBytes[i]: bytes of image data in sheet.files[i] (a WAVE file's data
// chunk, whole frames), for each file that filesToRead marks, and for those
// of hiddenTrackFiles where known (else 0); the others are not looked at. Fails for a fault in the
// audio tracks; warns where the sheet leaves the audio in doubt and of bytes that make no whole
// frame; notes the tracks and files that are not ripped.
Outcome planRip(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes, RipPlan& plan);

// How many sectors `bytes` bytes of image data in sheet.files[fileIndex]
// hold, each region at the sector size of its track's mode: the file's
// length on the disc. Fails when that size is not known for a region it
// reaches; warns of bytes at the end that make no whole sector.
Outcome sectorsInFile(const CueSheet& sheet, size_t fileIndex, uint64_t bytes, uint64_t& sectors);
