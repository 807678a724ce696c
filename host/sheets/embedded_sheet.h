// The sheet of an image file that holds its own (a FLAC or WavPack file of a
// whole disc): FLAC's CUESHEET block, or a sheet's text kept in the file's
// tags (a CUESHEET Vorbis comment, WavPack's Cuesheet item). Either becomes
// the sheets room's CueSheet with the file itself as its one FILE, so that the rip
// plan splits it as it splits any image. A file with neither is one track.
// Takes what libFLAC and libwavpack read, as plain structures; no Windows
// calls.
#pragma once

#include "sheets/cue_sheet.h"
#include "core/outcome.h"
#include "sheets/tag_fields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// FLAC's CUESHEET block as libFLAC reads it: the tracks with their offsets
// in samples from the start of the stream, each with its index points
// (offsets from the track's own), and the lead-out as the last track.
struct FlacCueIndex {
    uint64_t offset = 0; // samples from the track's offset
    int number = 0;
};

struct FlacCueTrack {
    uint64_t offset = 0; // samples from the start of the stream
    int number = 0;      // 170 (CD) or 255: the lead-out
    std::string isrc;
    bool audio = true;
    bool preEmphasis = false;
    std::vector<FlacCueIndex> indexes;
};

struct FlacCueSheet {
    std::string catalog;
    uint64_t leadInSamples = 0;
    bool isCd = false;
    std::vector<FlacCueTrack> tracks; // the lead-out last
};

// From the CUESHEET block. Fails for what leaves a track's place uncertain:
// no lead-out last, track numbers out of 1 to 99 or out of order, starts out
// of order, an audio track without index point 1, index points out of order,
// and a start that is no whole CD sector (588 samples: a block that is not
// a CD's). Texts are left empty (the block has none).
Outcome sheetFromFlacCueSheet(const FlacCueSheet& block, const CueFile& container, CueSheet& sheet);

// From a sheet's text as a tag holds it (UTF-8, or what parseCueSheet
// reads). Its FILE lines name the file the image was made from: the sheet
// must have one, which becomes `container`. The texts keep the encoding the
// sheet was read in (an ANSI one, as wavpack keeps a sheet's bytes, stays
// ANSI), all but the container's name, which stays as given.
Outcome sheetFromEmbeddedText(std::string_view text, const CueFile& container, CueSheet& sheet);

// One audio track over the whole file.
CueSheet singleTrackSheet(const CueFile& container);

enum class EmbeddedSheetKind { TagText, CueSheetBlock, None };

// The file's sheet: the text in its tags when there is one (it has the
// texts), else the CUESHEET block (block may be nullptr), else one track.
Outcome embeddedSheet(const TagFields& tags, const FlacCueSheet* block, const CueFile& container,
                      CueSheet& sheet, EmbeddedSheetKind& kind);
