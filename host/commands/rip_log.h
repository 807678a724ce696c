// The rip's own log of a disc: NAME.vantrel.log beside the disc's tracks,
// NAME the base name of the sheet or image ripped. It says what made the
// files (the programs and their versions, the format and settings), from
// what (the sheet and image files with their sizes, the disc's IDs) and, for
// each track, what was written and how it was proved: its CRCs and
// AccurateRip checksums, what the extraction log and the AccurateRip
// database said of it, the MP3's size and frame count. UTF-8 with a
// byte-order mark and CR LF line ends, as Windows' editors read it best;
// written whole through a temporary, never over another file than the
// disc's own log unless --overwrite. It ends in the record a run again reads
// back (RipLogRecord).
#pragma once

#include "core/outcome.h"
#include "files/extraction_log_input.h"
#include "files/file_identity.h"
#include "proof/disc_ids.h"
#include "proof/log_comparison.h"
#include "proof/track_checksums.h"
#include "session/plugin_library.h"
#include "tagging/loudness.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What became of one track of the disc.
struct RippedTrack {
    int number = 0;
    std::string outputPath;
    std::string start; // "sample 0 (0:00.00) of disc.bin": its INDEX 01 in the image
    uint64_t frames = 0;
    bool written = false;
    std::string failure;                   // why it was not, where this process knows
    std::optional<TrackChecksums> sums;    // once the track was read whole
    std::optional<LogComparison> logged;   // when the extraction log has the track
    std::string loggedAccurateRip;         // the log's own AccurateRip line, if any
    std::string databaseVerdict;           // "" when the database had no say
    uint64_t mp3Bytes = 0;                 // of the file put in place
    FileIdentity identity;                 // of the file put in place
    std::optional<TrackLoudness> loudness; // as it was encoded, for the album's ReplayGain
    // The file at outputPath as read back once the run's tracks were done
    // (and their album gain in): what the disc's log records of it.
    struct ReadBack {
        uint64_t bytes = 0;
        uint32_t crc = 0; // CRC-32 of the whole file
    };
    std::optional<ReadBack> readBack;
};

// What each disc's log says of the run.
struct RipLogRun {
    std::vector<std::string> programs; // a line each: name, version, where
    std::string format;
    std::vector<std::string> settings; // "Settings under KEY", then a line a value
};

// What a run again needs of the disc's log to know the disc up to date
// (up_to_date.h): the last lines of the log, read back strictly.
struct RipLogRecord {
    std::string inputs;   // the digest of what the disc was made from
    std::string settings; // the digest of the programs, the format and the options
    struct Output {
        std::string name;   // below the output folder, '\' between folders
        bool known = false; // its size and CRC are known: it was put in place
        // Not put in place, but the disc's to write: nothing was at its name
        // as the rip began, or the disc's own earlier file. False for another
        // file in the way, which the disc may not replace.
        bool claimed = true;
        uint64_t bytes = 0;
        uint32_t crc = 0; // CRC-32 of the whole file
    };
    std::vector<Output> outputs; // every track's, in disc order
    bool complete = false;       // every track put in place and the disc proved
};

struct RipLogDisc {
    std::string path;                    // the sheet or image, as named
    std::vector<std::string> inputFiles; // "disc.bin (141120 bytes)"
    std::string extractionLog;           // what was found beside the sheet
    std::vector<std::string> idLines;    // discIdLines
    std::vector<std::string> idNotes;    // why an ID is not known
    std::vector<std::string> database;   // what asking the database came to
    std::vector<RippedTrack> tracks;     // those this run ripped, in disc order
    std::string range;                   // the whole range against the log; "" if not held
    RipLogRecord record;
};

// "NAME.vantrel.log", NAME the disc's file name less its extension (cut short
// where the name would not fit: safe_file_name.h).
std::string ripLogName(const std::string& discPath);

// The programs that made the files: vantrel-host, Vantrel.dll (as loaded),
// BLADEENC.DLL and the LAME inside it (as the plug-in loaded it).
std::vector<std::string> programLines(const PlugInLibrary& plugIn);

// "Settings under KEY" and the five values, as the plug-in reads them.
std::vector<std::string> settingsLines(HKEY key, const std::string& keyName);

// "disc.cue (1234 bytes)"; "disc.bin (size not known: ...)".
std::string fileWithSize(const std::string& path);

// Fails when the log could not be written.
Outcome writeRipLog(const std::string& path, const RipLogRun& run, const RipLogDisc& disc,
                    bool overwrite);

// The log of a disc whose rip has begun: before any of its tracks is put in
// place, so that a run cut short leaves what names the files it wrote. Its
// record is not complete. Fails when it could not be written.
Outcome writeRipLogOfBegunRip(const std::string& path, const std::string& discPath,
                              const RipLogRecord& record, bool overwrite);

// The record at the end of a log this program wrote, the log held to its
// form exactly: anything else (another file, a log cut short or edited out
// of its form) fails, saying why.
Outcome readRipLogRecord(const std::string& path, RipLogRecord& record);
