// What the extraction log beside a CD image says about its rip: each
// track's CRCs and AccurateRip result, the CRC of a whole image's range, and
// the disc's table of contents. Logs are UTF-16 little-endian with a
// byte-order mark or UTF-8 (an ANSI log is turned into UTF-8 by its reader,
// files/extraction_log_input), in any language of EAC's (proof/log_phrases.h:
// the language told by the second line, every phrase read through its
// table, and by shape where a phrase is missing or spelt otherwise: the
// table of contents, "<word>  N" track headings, "... CRC XXXXXXXX" lines;
// full-width letters read as the ASCII they stand for), in one of the forms:
//   - track mode: a section "Track  N" per track with "Copy CRC XXXXXXXX"
//     and an AccurateRip line ("Accurately ripped (confidence 12)
//     [8-hex]  (AR v2)", "Cannot be verified as accurate ...", "Track not
//     present in AccurateRip database");
//   - image mode: "Range status and errors" with one Copy CRC of the whole
//     range, then an "AccurateRip summary" with a line a track;
//   - signature logs: "Track NN" sections with "CRC32 hash : X", "CRC32 hash
//     (skip zero) : X", "AccurateRip v1 signature : X", "AccurateRip v2
//     signature : X" and a "->Accurately ripped ..." line, and an "All
//     Tracks" section with the whole range's CRC.
//   - whipper's YAML logs (proof/whipper_log.h).
// A log whose CRCs leave out null samples ("Null samples used in CRC
// calculations : No") gives them as the CRCs without null samples.
// A file may hold several rips, each from its ripper's first line on
// (proof/log_rips.h chooses the one of a disc).
// All take the table "TOC of the extracted CD" (track | start | length |
// start sector | end sector); tracks a session gap after the one before
// are an enhanced CD's data session.
#pragma once

#include "sheets/cue_text.h"
#include "proof/disc_toc.h"
#include "proof/log_phrases.h"
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class LogForm { TrackMode, ImageMode, Signatures, Whipper };

enum class AccurateRipVerdict { NotSaid, Accurate, NotAccurate, NotInDatabase };

struct LoggedAccurateRip {
    AccurateRipVerdict verdict = AccurateRipVerdict::NotSaid;
    std::optional<int> confidence;
    std::optional<uint32_t> databaseValue; // "AccurateRip returned [...]"
    std::string line;                      // as the log has it, for the user
};

struct LoggedTrack {
    int number = 0;
    std::optional<uint32_t> copyCrc;
    std::optional<uint32_t> copyCrcWithoutNullSamples;
    // The rip's own AccurateRip checksums as the log prints them.
    std::optional<uint32_t> accurateRipV1;
    std::optional<uint32_t> accurateRipV2;
    LoggedAccurateRip accurateRip;
};

struct ExtractionLog {
    LogForm form = LogForm::TrackMode;
    // Who wrote it, as its first lines say: "Exact Audio Copy", "V1.6",
    // "German" ("" for a language not known), "14. March 2021".
    std::string ripper;
    std::string version;
    std::string language;
    std::string date;
    CueTextEncoding encoding = CueTextEncoding::Ansi;
    std::vector<LoggedTrack> tracks; // in the log's order
    // An image rip's CRCs of its whole range.
    std::optional<uint32_t> rangeCrc;
    std::optional<uint32_t> rangeCrcWithoutNullSamples;
    // Empty when the log has no table. Audio or data is known only by the
    // sessions: a mixed-mode disc's data track is known from the sheet.
    DiscToc toc;
    std::vector<uint32_t> tocLengths; // sectors, for each track of `toc`

    const LoggedTrack* track(int number) const;
};

// "Exact Audio Copy V1.6 (German)", "whipper 0.9.0": what was found, for a
// note; "an extraction log" when nothing is known.
std::string logOriginText(const ExtractionLog& log);

// The language whose opening of a log's second line `text` holds, near the
// top; nullptr for none (or no EAC log).
const LogLanguage* logLanguageOf(std::string_view text);

// Every rip the file holds, in the file's order (rips that hold nothing
// left out). Fails, saying why and naming what was found, for bytes that are
// no extraction log of these forms (UTF-32, a log that gives nothing that
// is read, something else): the caller tells the user in a note, and the
// rip goes on. Warns of lines of a known kind that cannot be read and of a
// table of contents that does not hold together.
Outcome readExtractionLogs(std::string_view bytes, std::vector<ExtractionLog>& rips);

// The file's last rip, as readExtractionLogs reads it.
Outcome readExtractionLog(std::string_view bytes, ExtractionLog& log);
