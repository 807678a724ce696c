// A FLAC or WavPack file opened as input for ripping: told by its first
// bytes (a FLAC file named .wav is FLAC), its format checked to be what the
// plug-in takes (16-bit stereo at 44100 Hz, and lossless), its length, its
// tags and (FLAC) its CUESHEET block read. The audio itself is decoded by
// FlacPcmReader and WavPackPcmReader; the sheet the file keeps, or one track
// over it, comes from imageSheet.
#pragma once

#include "formats/image_format.h"
#include "sheets/cue_sheet.h"
#include "sheets/embedded_sheet.h"
#include "sheets/flac_cue_sheet.h"
#include "core/outcome.h"
#include "sheets/tag_fields.h"

#include <cstdint>
#include <string>

struct ImageInput {
    std::string path;
    ImageFormat format = ImageFormat::None;
    uint64_t frames = 0;       // the decoded audio's length
    bool hasSignature = false; // an MD5 of the audio is kept in the file
    TagFields tags;            // Vorbis comments, or APEv2 items
    bool hasCueSheetBlock = false;
    FlacCueSheet cueSheetBlock;
    std::string correctionPath; // WavPack: the .wvc read with it; "" when none
};

// FLAC ("fLaC", also after an ID3v2 tag) or WavPack ("wvpk") by the file's
// first bytes; None for anything else. Fails for a file that cannot be read.
Outcome imageFormatOf(const std::string& path, ImageFormat& format);

// Fails, naming the file, for one that cannot be ripped: neither format,
// damaged metadata, a length the file does not give, another shape of audio
// (saying what it is, with a command that converts it), a lossy (hybrid)
// WavPack file without its correction file. Warns of tags cut short.
Outcome openImageInput(const std::string& path, ImageInput& input);

// The sheet a rip of the file takes: the one it keeps (the text in its tags,
// else the CUESHEET block), else one track over all of it; its FILE is the
// file itself (by its name alone, as a sheet beside it would name it), its
// texts are UTF-8, and the tags fill what texts it leaves empty.
Outcome imageSheet(const ImageInput& input, CueSheet& sheet, EmbeddedSheetKind& kind);
