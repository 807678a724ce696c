/*
 * Parses a CUESHEET block front to back with one ByteCursor that the helpers share, so the order
 * of the reads is the layout of the block. A read that runs out of bytes returns false up to
 * parseFlacCueSheetBlock, which names the place. Only the lengths are checked here: track numbers,
 * offsets and the lead-out are passed on as stored.
 */
#include "sheets/flac_cue_sheet.h"

#include "core/byte_cursor.h"

namespace {

constexpr size_t kCatalogBytes = 128;
constexpr size_t kIsrcBytes = 12;
constexpr size_t kSheetReservedBytes = 258; // after the byte with the CD flag
constexpr size_t kTrackReservedBytes = 13;  // after the byte with the flags
constexpr size_t kIndexReservedBytes = 3;

// A fixed-size text field: its text up to the first NUL.
bool fixedText(ByteCursor& cursor, size_t size, std::string& text) {
    if (!cursor.text(size, text))
        return false;
    // A field without a NUL is full and keeps all its characters, as a 12-character ISRC does.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return true;
}

bool readIndex(ByteCursor& cursor, FlacCueIndex& index) {
    uint64_t offset = 0, number = 0;
    if (!cursor.bigEndian(8, offset) || !cursor.bigEndian(1, number) ||
        !cursor.skip(kIndexReservedBytes))
        return false;
    index.offset = offset;
    index.number = static_cast<int>(number);
    return true;
}

bool readTrack(ByteCursor& cursor, FlacCueTrack& track) {
    uint64_t offset = 0, number = 0, flags = 0, indexCount = 0;
    // The || chain reads the fields in turn and stops at the first that does not fit; reordering
    // it would shift every later field.
    if (!cursor.bigEndian(8, offset) || !cursor.bigEndian(1, number) ||
        !fixedText(cursor, kIsrcBytes, track.isrc) || !cursor.bigEndian(1, flags) ||
        !cursor.skip(kTrackReservedBytes) || !cursor.bigEndian(1, indexCount))
        return false;
    track.offset = offset;
    track.number = static_cast<int>(number);
    // The top bit set means not audio, so a flags byte of 0x40 is an audio track with
    // pre-emphasis.
    track.audio = (flags & 0x80) == 0;
    track.preEmphasis = (flags & 0x40) != 0;
    // The count comes from one byte, so a damaged block can ask for 255 entries at most.
    track.indexes.resize(static_cast<size_t>(indexCount));
    for (FlacCueIndex& index : track.indexes)
        if (!readIndex(cursor, index))
            return false;
    return true;
}

} // namespace

Outcome parseFlacCueSheetBlock(const uint8_t* bytes, size_t size, FlacCueSheet& sheet) {
    sheet = FlacCueSheet{};
    ByteCursor cursor(bytes, size);
    uint64_t flags = 0, trackCount = 0;
    if (!fixedText(cursor, kCatalogBytes, sheet.catalog) ||
        !cursor.bigEndian(8, sheet.leadInSamples) || !cursor.bigEndian(1, flags) ||
        !cursor.skip(kSheetReservedBytes) || !cursor.bigEndian(1, trackCount))
        return Outcome::failure("ends inside its header");
    sheet.isCd = (flags & 0x80) != 0;
    sheet.tracks.resize(static_cast<size_t>(trackCount));
    for (size_t t = 0; t < sheet.tracks.size(); ++t)
        if (!readTrack(cursor, sheet.tracks[t]))
            return Outcome::failure("ends inside its track " + std::to_string(t + 1) + " of " +
                                    std::to_string(trackCount));
    // Leftover bytes mean the counts and the block's length disagree, so the tracks read are not
    // accepted either.
    if (cursor.remaining() != 0)
        return Outcome::failure("holds " + std::to_string(cursor.remaining()) +
                                " bytes after its last track");
    return Outcome::success();
}
