#include "formats/id3v2_tag.h"

#include "core/byte_cursor.h"
#include "core/utf8_text.h"

namespace {

// One value of a text frame in its encoding (0 Latin-1, 1 UTF-16 with BOM,
// 2 UTF-16BE, 3 UTF-8).
std::string decodeText(uint8_t encoding, const uint8_t* bytes, size_t size) {
    if (encoding == 1 || encoding == 2) {
        // Encoding 1 says its byte order with a BOM; 2 is big-endian.
        bool bigEndian = encoding == 2;
        if (size >= 2 &&
            ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
            bigEndian = bytes[0] == 0xFE;
            bytes += 2, size -= 2;
        }
        return utf16ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), size), bigEndian);
    }
    if (encoding == 3)
        return std::string(reinterpret_cast<const char*>(bytes), size);
    std::string out;
    for (size_t i = 0; i < size; ++i)
        appendUtf8(out, bytes[i]);
    return out;
}

// The end of a text's first value (its terminator included): where a
// comment's or a user-defined frame's description ends.
size_t afterFirstValue(uint8_t encoding, const uint8_t* bytes, size_t size) {
    const size_t unit = encoding == 1 || encoding == 2 ? 2 : 1;
    for (size_t at = 0; at + unit <= size; at += unit)
        if (bytes[at] == 0 && (unit == 1 || bytes[at + 1] == 0))
            return at + unit;
    return size;
}

// The values of a text, split at their terminators (one NUL, two in UTF-16)
// and joined by " / "; a terminator after the last is dropped.
std::string textValues(uint8_t encoding, const uint8_t* bytes, size_t size) {
    std::string joined;
    for (size_t start = 0; start < size;) {
        const size_t end = afterFirstValue(encoding, bytes + start, size - start) + start;
        const size_t unit = encoding == 1 || encoding == 2 ? 2 : 1;
        const bool terminated = end - start >= unit && bytes[end - unit] == 0 &&
                                (unit == 1 || bytes[end - 1] == 0) && end <= size;
        if (start > 0)
            joined += " / ";
        joined += decodeText(encoding, bytes + start, end - start - (terminated ? unit : 0));
        start = end;
    }
    return joined;
}

// The bytes with each FF 00 pair turned back into FF.
std::vector<uint8_t> withoutUnsynchronisation(const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF && i + 1 < size && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

uint32_t syncSafe(uint64_t value) {
    return static_cast<uint32_t>((value & 0x7F) | (value >> 8 & 0x7F) << 7 |
                                 (value >> 16 & 0x7F) << 14 | (value >> 24 & 0x7F) << 21);
}

// A description and the text after it, as "description: text".
std::string describedText(uint8_t encoding, const uint8_t* bytes, size_t size) {
    const size_t split = afterFirstValue(encoding, bytes, size);
    const std::string description = textValues(encoding, bytes, split);
    const std::string value = textValues(encoding, bytes + split, size - split);
    return description.empty() ? value : description + ": " + value;
}

// Text frames and comments are shown; other frames by their size alone.
void describeFrame(Id3v2Frame& frame, const uint8_t* content, size_t size) {
    if (size == 0)
        return;
    if (frame.id == "TXXX" || frame.id == "TXX") {
        frame.isText = true;
        frame.text = describedText(content[0], content + 1, size - 1);
    } else if (frame.id[0] == 'T') {
        frame.isText = true;
        frame.text = textValues(content[0], content + 1, size - 1);
    } else if ((frame.id == "COMM" || frame.id == "COM") && size >= 4) {
        // Encoding, a language of three letters, a description, the text.
        frame.isText = true;
        frame.text = describedText(content[0], content + 4, size - 4);
    }
}

} // namespace

bool parseId3v2Header(const uint8_t* bytes, size_t available, Id3v2Header& header) {
    if (available < kId3v2HeaderBytes || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3')
        return false;
    if (bytes[3] < 2 || bytes[3] > 4 || bytes[4] == 0xFF)
        return false;
    for (int i = 6; i < 10; ++i)
        if (bytes[i] & 0x80)
            return false;
    header.majorVersion = bytes[3];
    header.revision = bytes[4];
    header.unsynchronised = (bytes[5] & 0x80) != 0;
    header.extendedHeader = header.majorVersion >= 3 && (bytes[5] & 0x40) != 0;
    header.footer = header.majorVersion == 4 && (bytes[5] & 0x10) != 0;
    header.bodyBytes = syncSafe(uint32_t{bytes[6]} << 24 | uint32_t{bytes[7]} << 16 |
                                uint32_t{bytes[8]} << 8 | bytes[9]);
    return true;
}

Id3v2Frames readId3v2Frames(const Id3v2Header& header, const std::vector<uint8_t>& tag) {
    Id3v2Frames result;
    if (tag.size() < kId3v2HeaderBytes + header.bodyBytes) {
        result.problem = "the tag is cut short";
        return result;
    }
    const uint8_t* bodyStart = tag.data() + kId3v2HeaderBytes;
    std::vector<uint8_t> undone;
    if (header.unsynchronised && header.majorVersion < 4) {
        undone = withoutUnsynchronisation(bodyStart, header.bodyBytes);
        bodyStart = undone.data();
    }
    const size_t bodySize = undone.empty() ? header.bodyBytes : undone.size();
    ByteCursor body(bodyStart, bodySize);
    if (header.extendedHeader) {
        uint64_t size = 0;
        const bool read = body.bigEndian(4, size);
        // 2.3 counts the bytes after the size; 2.4 all, in seven-bit bytes.
        const uint64_t rest = header.majorVersion == 3 ? size : syncSafe(size) - 4;
        if (!read || (header.majorVersion == 4 && syncSafe(size) < 6) || !body.skip(rest)) {
            result.problem = "its extended header runs past the tag";
            return result;
        }
    }
    const size_t idBytes = header.majorVersion == 2 ? 3 : 4;
    const size_t frameHeaderBytes = header.majorVersion == 2 ? 6 : 10;
    while (body.remaining() >= frameHeaderBytes) {
        const size_t at = kId3v2HeaderBytes + body.offset();
        std::string id;
        uint64_t size = 0, flags = 0;
        body.text(idBytes, id);
        if (id[0] == '\0')
            break; // padding
        body.bigEndian(idBytes == 3 ? 3 : 4, size);
        if (header.majorVersion == 4)
            size = syncSafe(size);
        if (idBytes == 4)
            body.bigEndian(2, flags);
        for (const char c : id)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
                result.problem = "no frame at byte " + std::to_string(at) + " of the tag";
                return result;
            }
        const uint8_t* content = nullptr;
        if (!body.take(static_cast<size_t>(size), content)) {
            result.problem =
                "frame " + id + " at byte " + std::to_string(at) + " of the tag runs past its end";
            return result;
        }
        Id3v2Frame frame;
        frame.id = id;
        frame.bytes = static_cast<uint32_t>(size);
        // 2.4 marks compressed (8), encrypted (4) and unsynchronised (2)
        // frames, and a data length before the content (1); 2.3 the first two
        // in 0x80 and 0x40.
        const bool v4 = header.majorVersion == 4;
        const bool packed = v4 ? (flags & 0x0C) != 0 : (flags & 0xC0) != 0;
        if (!packed) {
            std::vector<uint8_t> frameBytes(content, content + size);
            if (v4 && (flags & 0x02))
                frameBytes = withoutUnsynchronisation(content, static_cast<size_t>(size));
            size_t skip = v4 && (flags & 0x01) ? 4 : 0;
            if (skip <= frameBytes.size())
                describeFrame(frame, frameBytes.data() + skip, frameBytes.size() - skip);
        }
        result.frames.push_back(frame);
    }
    return result;
}
