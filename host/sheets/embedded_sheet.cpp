/*
 * Builds the CueSheet of an image from what the image file itself carries. embeddedSheet picks the
 * source; on success each way of building passes through takeContainer, which points the whole
 * sheet at the one container file. A CUESHEET block is checked track by track and turned from
 * sample offsets into CD sectors, while tag text is left to parseCueSheet. A failure can leave
 * tracks in the sheet, so its contents count only after a success.
 */
#include "sheets/embedded_sheet.h"

#include "sheets/image_tags.h"
#include "sheets/track_modes.h"
#include "cd_audio.h"

#include <cstdint>

namespace {

constexpr int kCdLeadOut = 170;
constexpr int kOtherLeadOut = 255;

std::string trackName(const FlacCueTrack& track) {
    return "track " + std::to_string(track.number);
}

// Every sector of an image decoded to samples holds 588 frames, whatever the
// mode of the track it belongs to.
void takeContainer(const CueFile& container, CueSheet& sheet) {
    sheet.files.assign(1, container);
    // sheetFromEmbeddedText has to put its own encoding back after this.
    sheet.encoding = CueTextEncoding::Utf8;
    for (CueTrack& track : sheet.tracks) {
        track.fileIndex = 0;
        for (CueIndex& index : track.indexes)
            index.fileIndex = 0;
        // A mode that findTrackMode does not know keeps the sector size it came with.
        if (findTrackMode(track.mode) != nullptr)
            track.sectorBytes = kAudioSectorBytes;
    }
}

// A sample offset as a CD sector number.
bool sectorOf(uint64_t samples, uint32_t& sector) {
    // An offset of 1176 samples gives sector 2; 1000 is refused, not rounded. The quotient is
    // tested before the cast, which would drop its high bits.
    if (samples % kFramesPerSector != 0 || samples / kFramesPerSector > UINT32_MAX)
        return false;
    sector = static_cast<uint32_t>(samples / kFramesPerSector);
    return true;
}

// Appends to track.indexes, so it needs a fresh track. previousStart is the sample offset of the
// track before, 0 for the first.
Outcome convertTrack(const FlacCueTrack& from, uint64_t previousStart, CueTrack& track) {
    track.number = from.number;
    track.audio = from.audio;
    // The block only tells audio from data, so every data track gets this one mode.
    track.mode = from.audio ? "AUDIO" : "MODE1/2352";
    track.sectorBytes = kAudioSectorBytes;
    for (size_t i = 0; i < from.indexes.size(); ++i) {
        const FlacCueIndex& point = from.indexes[i];
        // Numbers must rise but may skip, and offsets may repeat: points 0, 1 and 3 at offsets 0,
        // 0 and 588 pass.
        if (point.number > 99 || (i > 0 && point.number <= from.indexes[i - 1].number) ||
            (i > 0 && point.offset < from.indexes[i - 1].offset))
            return Outcome::failure(trackName(from) + "'s index point " +
                                    std::to_string(point.number) + " is out of order");
        CueIndex index;
        index.number = point.number;
        // A point counts from its track, a sector from the start of the stream, hence the sum. The
        // range test comes first because an unsigned sum past 64 bits would wrap to a small
        // offset.
        if (from.offset > UINT64_MAX - point.offset ||
            !sectorOf(from.offset + point.offset, index.sector))
            return Outcome::failure(trackName(from) + "'s index point " +
                                    std::to_string(point.number) + " lies at sample " +
                                    std::to_string(from.offset + point.offset) +
                                    ", which is no whole CD sector of 588 samples");
        track.indexes.push_back(index);
    }
    const CueIndex* start = track.index(1);
    if (track.audio && start == nullptr)
        return Outcome::failure(trackName(from) +
                                " has no index point 1, so where it starts is unknown");
    if (from.offset < previousStart)
        return Outcome::failure(trackName(from) + " starts before the track before it");
    return Outcome::success();
}

bool isLeadOut(const FlacCueSheet& block, const FlacCueTrack& track) {
    return track.number == (block.isCd ? kCdLeadOut : kOtherLeadOut);
}

} // namespace

Outcome sheetFromFlacCueSheet(const FlacCueSheet& block, const CueFile& container,
                              CueSheet& sheet) {
    sheet = CueSheet{};
    if (block.tracks.empty() || !isLeadOut(block, block.tracks.back()))
        return Outcome::failure(std::string("its CUESHEET block does not end with the lead-out "
                                            "track (number ") +
                                (block.isCd ? "170" : "255") + ")");
    if (block.tracks.size() == 1)
        return Outcome::failure("its CUESHEET block has no tracks but the lead-out");
    uint64_t previousStart = 0;
    // Stops before the last entry, the lead-out, which gives no track of its own.
    for (size_t t = 0; t + 1 < block.tracks.size(); ++t) {
        const FlacCueTrack& from = block.tracks[t];
        // Gaps are allowed, and the first number need not be 1: tracks 5, 6 and 9 pass.
        if (from.number < 1 || from.number > 99 ||
            (t > 0 && from.number <= block.tracks[t - 1].number))
            return Outcome::failure("its CUESHEET block's track " + std::to_string(t + 1) +
                                    " has the number " + std::to_string(from.number) +
                                    " (numbers go up from 1 to 99)");
        CueTrack track;
        const Outcome converted = convertTrack(from, previousStart, track);
        if (!converted.ok)
            return Outcome::failure("its CUESHEET block's " + converted.error);
        previousStart = from.offset;
        sheet.tracks.push_back(track);
    }
    takeContainer(container, sheet);
    return Outcome::success();
}

Outcome sheetFromEmbeddedText(std::string_view text, const CueFile& container, CueSheet& sheet) {
    const Outcome parsed = parseCueSheet(text, sheet);
    if (!parsed.ok)
        return Outcome::failure("its embedded cue sheet cannot be read: " + parsed.error);
    // Has to come before takeContainer, which replaces the file list and would hide how many files
    // the sheet named.
    if (sheet.files.size() != 1)
        return Outcome::failure("its embedded cue sheet names " +
                                std::to_string(sheet.files.size()) +
                                " files; a sheet kept in a file describes that one file");
    // The texts stay as the sheet was read (ANSI, when it is not Unicode):
    // the files room converts them, the container's name apart.
    const CueTextEncoding read = sheet.encoding;
    takeContainer(container, sheet);
    sheet.encoding = read;
    // The parser's own outcome goes back, not a new success, so that its warnings reach the
    // caller.
    return parsed;
}

CueSheet singleTrackSheet(const CueFile& container) {
    CueSheet sheet;
    CueTrack track;
    track.number = 1;
    track.mode = "AUDIO";
    track.audio = true;
    track.indexes.push_back(CueIndex{1, 0, 0, 0});
    sheet.tracks.push_back(track);
    takeContainer(container, sheet);
    return sheet;
}

// kind is set before the sheet is built, so after a failure it still tells which source was used.
// Tag text that fails is not followed by a try at the block.
Outcome embeddedSheet(const TagFields& tags, const FlacCueSheet* block, const CueFile& container,
                      CueSheet& sheet, EmbeddedSheetKind& kind) {
    const ImageTags texts = imageTagsOf(tags);
    if (!texts.cueSheet.empty()) {
        kind = EmbeddedSheetKind::TagText;
        return sheetFromEmbeddedText(texts.cueSheet, container, sheet);
    }
    if (block != nullptr) {
        kind = EmbeddedSheetKind::CueSheetBlock;
        return sheetFromFlacCueSheet(*block, container, sheet);
    }
    kind = EmbeddedSheetKind::None;
    sheet = singleTrackSheet(container);
    return Outcome::success();
}
