// Reads a CD image's cue sheet: its FILE, TRACK and INDEX lines and the texts
// (TITLE, PERFORMER, REM GENRE) at disc and track level. Takes the sheet's
// text, not a file, so that it can be tested and fuzzed without Windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr uint32_t kCdFramesPerSecond = 75;
constexpr uint32_t kSampleFramesPerCdFrame = 588; // 44100 / 75

struct CueFile {
    std::string name; // as written in the sheet; relative to the sheet's folder
    std::string type; // BINARY, MOTOROLA, WAVE, ... upper-cased
    int line = 0;
};

struct CueIndex {
    int number = 0;
    size_t fileIndex = 0; // the FILE in force at the INDEX line
    uint32_t cdFrame = 0; // position in that file, in 1/75 s
    int line = 0;
};

struct CueTrack {
    int number = 0;
    std::string mode; // AUDIO, MODE1/2352, ... upper-cased
    std::string title;
    std::string performer;
    std::string genre;             // REM GENRE inside the track; the disc's applies when empty
    std::vector<CueIndex> indexes; // in the sheet's order, numbers ascending
    int line = 0;

    bool isAudio() const { return mode == "AUDIO"; }
    const CueIndex* index(int wanted) const;
};

struct CueSheet {
    std::string title;
    std::string performer;
    std::string genre;
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
    // The texts are UTF-8 (the sheet began with a byte-order mark, or is valid
    // UTF-8 with characters beyond ASCII); otherwise they are in the ANSI code page.
    bool textIsUtf8 = false;
};

struct CueResult {
    bool ok = false;
    std::string error; // "line 12: ..." when not ok
};

// Quoted or unquoted values, LF or CRLF line ends, an optional UTF-8 byte-order
// mark. Fails on what would make the track boundaries uncertain: INDEX before
// TRACK, TRACK before FILE, a bad time (frames must be below 75, seconds below
// 60), tracks or indexes out of order, a track without INDEX 01, no tracks.
CueResult parseCueSheet(std::string_view text, CueSheet& sheet);
