// Reads a CD image's cue sheet: its FILE, TRACK and INDEX lines and the texts
// (TITLE, PERFORMER, REM GENRE) at disc and track level, REM DATE, REM
// DISCNUMBER, REM TOTALDISCS and REM COMMENT at disc level, ISRC at track
// level. Takes the sheet's
// bytes, not a file, so that it can be tested and fuzzed without Windows.
#pragma once

#include "sheets/cue_text.h"
#include "core/outcome.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CueFile {
    std::string name; // as written in the sheet; relative to the sheet's folder
    std::string type; // BINARY, MOTOROLA, WAVE, ... upper-cased
    int line = 0;
};

struct CueIndex {
    int number = 0;
    size_t fileIndex = 0; // the FILE in force at the INDEX line
    uint32_t sector = 0;  // position in that file, in sectors (1/75 s)
    int line = 0;
};

struct CueTrack {
    int number = 0;
    std::string mode;         // AUDIO, MODE1/2352, ... upper-cased
    uint32_t sectorBytes = 0; // bytes per sector in the image; 0 for a mode not known
    bool audio = false;       // of the mode AUDIO, the one that is ripped (track_modes.h)
    size_t fileIndex = 0;     // the FILE in force at the TRACK line
    std::string title;
    std::string performer;
    std::string genre; // REM GENRE inside the track; the disc's applies when empty
    std::string isrc;
    std::vector<CueIndex> indexes; // in the sheet's order, numbers ascending
    int line = 0;
    // REM SESSION N in force at its TRACK line (as sheets of multi-session
    // discs write it before each session's first track); 0 when the sheet
    // names no session.
    int session = 0;
    // A data track is skipped whatever its INDEX lines say: a broken one is
    // left out of `indexes` and the first such fault kept here ("line 9: ...").
    std::string ignoredFault;
    // PREGAP and POSTGAP: silence on the disc before the track's INDEX 01 and
    // after its end that the files do not hold, in sectors. They move the
    // disc's track offsets, not the image's bytes. A time that cannot be
    // read leaves its value 0, and the fault is kept here.
    uint32_t pregap = 0;
    uint32_t postgap = 0;
    std::string gapFault;

    const CueIndex* index(int wanted) const;
};

struct CueSheet {
    std::string title;
    std::string performer;
    std::string genre;
    std::string date;       // REM DATE: a year, or a date that starts with one
    std::string discNumber; // REM DISCNUMBER
    std::string totalDiscs; // REM TOTALDISCS
    std::string comment;    // REM COMMENT
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
    // How the sheet's bytes were read (see cue_text.h).
    CueTextEncoding encoding = CueTextEncoding::Ansi;

    // The texts are UTF-8 for a Unicode sheet, otherwise in the ANSI code page.
    bool textIsUtf8() const { return encoding != CueTextEncoding::Ansi; }
};

// Quoted or unquoted values, CR, LF or CRLF line ends (mixed), the encodings
// of cue_text.h. Fails on what would make the audio tracks' boundaries
// uncertain: INDEX before TRACK, TRACK before FILE, a bad time (frames must be
// below 75, seconds below 60), tracks or indexes out of order, an audio track
// without INDEX 01, a TRACK without a mode, no tracks, a UTF-32 sheet.
// The error names the line: "line 12: ...".
Outcome parseCueSheet(std::string_view text, CueSheet& sheet);
