/*
 * Finds an APEv2 footer in the last bytes of a file and collects the text items in front of it.
 * readApeTag locates the footer, checks its sizes against the file, then reads the items one after
 * another through a single cursor. When the bytes given do not reach back far enough it stops
 * before the items and sets neededBytes, so the caller has to call again with a longer tail.
 */
#include "sheets/ape_tag.h"

#include "core/byte_cursor.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kFooterBytes = 32;
constexpr size_t kId3v1Bytes = 128;
constexpr uint32_t kHasHeader = 1u << 31;
constexpr uint32_t kItemKindMask = 0x6;
constexpr uint32_t kTextItem = 0;
// Far larger than any tag of texts; a footer that claims more is damaged.
constexpr uint64_t kMaxTagBytes = 64u << 20;

// The size test comes first, so that a short tail is never compared from before its start.
bool isFooterAt(const uint8_t* tail, size_t size, uint64_t fromEnd) {
    return fromEnd <= size && std::memcmp(tail + size - fromEnd, "APETAGEX", 8) == 0;
}

struct Footer {
    uint32_t version = 0;
    uint32_t tagBytes = 0; // the items and the footer
    uint32_t itemCount = 0;
    uint32_t flags = 0;
};

// Needs all 32 bytes at `bytes`, which isFooterAt has established. The four numbers take 16 of the
// 24 bytes behind the mark, so these reads cannot run out.
Footer readFooter(const uint8_t* bytes) {
    ByteCursor cursor(bytes + 8, kFooterBytes - 8);
    Footer footer;
    cursor.littleEndian32(footer.version);
    cursor.littleEndian32(footer.tagBytes);
    cursor.littleEndian32(footer.itemCount);
    cursor.littleEndian32(footer.flags);
    return footer;
}

// One item: sizes, flags, a NUL-ended name, the value.
bool readItem(ByteCursor& cursor, TagField& item, bool& text) {
    uint32_t valueBytes = 0, flags = 0;
    if (!cursor.littleEndian32(valueBytes) || !cursor.littleEndian32(flags))
        return false;
    item.name.clear();
    for (uint64_t c = 0;;) {
        if (!cursor.littleEndian(1, c))
            return false;
        if (c == 0)
            break;
        item.name += static_cast<char>(c);
    }
    if (!cursor.text(valueBytes, item.value))
        return false;
    // A text item may hold several values, NUL between them: the first counts.
    item.value.erase(std::min(item.value.find('\0'), item.value.size()));
    text = (flags & kItemKindMask) == kTextItem;
    return true;
}

} // namespace

Outcome readApeTag(const uint8_t* tail, size_t size, uint64_t fileSize, ApeTag& tag) {
    tag = ApeTag{};
    if (size > fileSize)
        size = static_cast<size_t>(fileSize);
    uint64_t footerEnd = 0; // counted from the end of the file
    if (isFooterAt(tail, size, kFooterBytes))
        footerEnd = kFooterBytes;
    else if (isFooterAt(tail, size, kId3v1Bytes + kFooterBytes) &&
             std::memcmp(tail + size - kId3v1Bytes, "TAG", 3) == 0)
        footerEnd = kId3v1Bytes + kFooterBytes;
    if (footerEnd == 0)
        return Outcome::success();
    tag.found = true;
    const Footer footer = readFooter(tail + size - footerEnd);
    tag.version = footer.version;
    const uint64_t headerBytes = (footer.flags & kHasHeader) ? kFooterBytes : 0;
    const uint64_t fromEnd = footerEnd - kFooterBytes + footer.tagBytes + headerBytes;
    // Both limits on tagBytes matter below: under 32, the length of the items would wrap round;
    // fromEnd beyond the file would do the same to the offset.
    if (footer.tagBytes < kFooterBytes || footer.tagBytes > kMaxTagBytes || fromEnd > fileSize)
        return Outcome::failure("its APEv2 tag gives a size of " + std::to_string(footer.tagBytes) +
                                " bytes, which does not fit");
    tag.offset = fileSize - fromEnd;
    if (fromEnd > size) {
        tag.neededBytes = fromEnd;
        return Outcome::success();
    }
    // With an ID3v1 tag behind it and tagBytes 232, the items start 128 + 232 = 360 bytes from the
    // end and take 200; a header would lie before them.
    const uint8_t* items = tail + size - (footerEnd - kFooterBytes + footer.tagBytes);
    ByteCursor cursor(items, footer.tagBytes - kFooterBytes);
    Outcome read = Outcome::success();
    for (uint32_t i = 0; i < footer.itemCount; ++i) {
        TagField item;
        bool text = false;
        // The count comes from the file, but a false one cannot keep the loop going: the cursor
        // runs out first, and the items already read stay.
        if (!readItem(cursor, item, text)) {
            read.warnings.push_back("its APEv2 tag ends inside its item " + std::to_string(i + 1) +
                                    " of " + std::to_string(footer.itemCount) +
                                    "; the items from there on are not read");
            break;
        }
        if (text && !item.name.empty())
            tag.items.push_back(item);
    }
    return read;
}
