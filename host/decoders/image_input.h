// A FLAC or WavPack file opened as input for ripping: opened once, told by
// its first bytes (a FLAC file named .wav is FLAC), then read by libFLAC (its
// metadata blocks) or libwavpack (its format and APEv2 tag) in one pass; its
// format checked to be what the plug-in takes (16-bit stereo at 44100 Hz,
// and lossless). The audio itself is decoded by FlacPcmReader and
// WavPackPcmReader; the sheet the file keeps, or one track over it, comes
// from imageSheet.
#pragma once

#include "core/outcome.h"
#include "decoders/image_picture.h"
#include "formats/image_format.h"
#include "sheets/cue_sheet.h"
#include "sheets/embedded_sheet.h"
#include "sheets/tag_fields.h"

#include <cstdint>
#include <string>
#include <vector>

struct ImageInput {
    std::string path;
    bool readable = false; // its first bytes were read: None then means neither format
    ImageFormat format = ImageFormat::None;
    uint64_t frames = 0;       // the decoded audio's length
    bool hasSignature = false; // an MD5 of the audio is kept in the file
    TagFields tags;            // Vorbis comments, or APEv2 items
    bool hasCueSheetBlock = false;
    FlacCueSheet cueSheetBlock;
    std::vector<ImagePicture> pictures; // FLAC's PICTURE blocks
    std::string correctionPath;         // WavPack: the .wvc read with it; "" when none
};

// FLAC ("fLaC", also after an ID3v2 tag) or WavPack ("wvpk") by the file's
// first bytes; input.format is None for anything else or a file that cannot
// be read, which fails too. Fails, naming the file, for one that cannot be
// ripped: damaged metadata, a length the file does not give, another shape
// of audio (saying what it is, with a command that converts it), a lossy
// (hybrid) WavPack file without its correction file. Warns of tags cut
// short.
Outcome openImageInput(const std::string& path, ImageInput& input);

// The sheet a rip of the file takes: the one it keeps (the text in its tags,
// else the CUESHEET block), else one track over all of it; its FILE is the
// file itself (by its name alone, as a sheet beside it would name it), its
// texts are UTF-8, and the tags fill what texts it leaves empty.
Outcome imageSheet(const ImageInput& input, CueSheet& sheet, EmbeddedSheetKind& kind);
