/*
 * Lays out FLAC metadata blocks and APEv2 tags in memory as raw bytes. The builder's methods each
 * encode a body and queue it through block, and bytes then writes the signature, the block headers
 * and the audio. As headers are made only there, the last-block flag lands on whichever block was
 * queued last. The order of calls is the order in the file, so streamInfo goes first for a stream
 * that follows the format. flacCueSheetBody returns a bare body, to be queued with block.
 */
#include "support/flac_builder.h"

namespace {

// Only the lowest `bytes` bytes are written: 0x1234 in one byte gives 34.
void putBig(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putLittle(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Writes exactly `size` bytes, cutting longer text and filling up shorter text with NULs. An empty
// text therefore writes a run of zeros, which is how the reserved fields below are made.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i)
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

std::vector<uint8_t> apeHeaderOrFooter(uint32_t tagBytes, uint32_t count, bool header,
                                       bool withHeader) {
    std::vector<uint8_t> out;
    putText(out, "APETAGEX", 8);
    putLittle(out, 2000, 4);
    putLittle(out, tagBytes, 4);
    putLittle(out, count, 4);
    // Bit 31 says that the tag has a header, bit 29 that this block is the header. In a tag with
    // both, the header carries 0xA0000000 and the footer 0x80000000.
    putLittle(out, (withHeader ? 1u << 31 : 0) | (header ? 1u << 29 : 0), 4);
    putLittle(out, 0, 8);
    return out;
}

} // namespace

FlacBuilder& FlacBuilder::streamInfo(uint32_t rate, uint32_t channels, uint32_t bits,
                                     uint64_t samples) {
    std::vector<uint8_t> body;
    putBig(body, 4096, 2);
    putBig(body, 4096, 2);
    // Zero for the smallest and largest frame size means unknown in FLAC.
    putBig(body, 0, 3);
    putBig(body, 0, 3);
    // Packs 20 bits of rate, 3 of channels less one, 5 of bits less one and 36 of sample count
    // into 8 bytes. CD audio stores 44100, 1 and 15. Only the sample count is masked, so the other
    // values must fit their fields.
    putBig(body,
           uint64_t{rate} << 44 | uint64_t{channels - 1} << 41 | uint64_t{bits - 1} << 36 |
               (samples & 0xFFFFFFFFFull),
           8);
    // The field for the samples' MD5 gets the bytes 1 to 16, whatever the audio is.
    for (int i = 0; i < 16; ++i)
        body.push_back(static_cast<uint8_t>(i + 1));
    return block(0, body);
}

FlacBuilder& FlacBuilder::block(uint8_t type, const std::vector<uint8_t>& body,
                                int64_t declaredLength) {
    blocks_.push_back(Block{type, body, declaredLength});
    return *this;
}

FlacBuilder& FlacBuilder::vorbisComment(const std::vector<std::string>& fields,
                                        const std::string& vendor) {
    std::vector<uint8_t> body;
    // Vorbis comments store their lengths little-endian, unlike the other FLAC blocks here.
    putLittle(body, vendor.size(), 4);
    putText(body, vendor, vendor.size());
    putLittle(body, fields.size(), 4);
    for (const std::string& field : fields) {
        putLittle(body, field.size(), 4);
        putText(body, field, field.size());
    }
    return block(4, body);
}

FlacBuilder& FlacBuilder::picture(uint32_t type, const std::string& mimeType,
                                  const std::string& description,
                                  const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body;
    putBig(body, type, 4);
    putBig(body, mimeType.size(), 4);
    putText(body, mimeType, mimeType.size());
    putBig(body, description.size(), 4);
    putText(body, description, description.size());
    for (uint32_t value : {300u, 300u, 24u, 0u}) // width, height, depth, colours
        putBig(body, value, 4);
    putBig(body, data.size(), 4);
    body.insert(body.end(), data.begin(), data.end());
    return block(6, body);
}

std::vector<uint8_t> FlacBuilder::bytes(const std::vector<uint8_t>& audio) const {
    std::vector<uint8_t> out = {'f', 'L', 'a', 'C'};
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const Block& b = blocks_[i];
        // The top bit marks the last block, so a Vorbis comment in that place starts with 0x84.
        out.push_back(static_cast<uint8_t>((i + 1 == blocks_.size() ? 0x80 : 0) | b.type));
        // A declared length changes only these three header bytes; the body always follows in
        // full.
        putBig(out, b.declaredLength < 0 ? b.body.size() : static_cast<uint64_t>(b.declaredLength),
               3);
        out.insert(out.end(), b.body.begin(), b.body.end());
    }
    out.insert(out.end(), audio.begin(), audio.end());
    return out;
}

std::vector<uint8_t> flacCueSheetBody(const std::vector<BuiltCueTrack>& tracks, bool isCd,
                                      const std::string& catalog) {
    std::vector<uint8_t> body;
    putText(body, catalog, 128);
    // The lead-in of a CD: 88200 samples, two seconds at 44100 Hz.
    putBig(body, isCd ? 88200 : 0, 8);
    body.push_back(isCd ? 0x80 : 0);
    putText(body, "", 258);
    body.push_back(static_cast<uint8_t>(tracks.size()));
    for (const BuiltCueTrack& track : tracks) {
        putBig(body, track.offset, 8);
        body.push_back(track.number);
        putText(body, "", 12);
        // The top bit is set for a track that is not audio.
        body.push_back(track.audio ? 0 : 0x80);
        putText(body, "", 13);
        body.push_back(static_cast<uint8_t>(track.indexes.size()));
        for (const BuiltCueIndex& index : track.indexes) {
            putBig(body, index.offset, 8);
            body.push_back(index.number);
            putText(body, "", 3);
        }
    }
    return body;
}

std::vector<uint8_t> apeTag(const std::vector<BuiltApeItem>& items, bool withHeader) {
    std::vector<uint8_t> body;
    for (const BuiltApeItem& item : items) {
        putLittle(body, item.value.size(), 4);
        putLittle(body, item.flags, 4);
        // One byte more than the name, so that putText adds the NUL that ends an APE key.
        putText(body, item.name, item.name.size() + 1);
        putText(body, item.value, item.value.size());
    }
    // The tag size counts the items and the 32-byte footer but not the header, so it is the same
    // with or without one.
    const uint32_t tagBytes = static_cast<uint32_t>(body.size() + 32);
    const uint32_t count = static_cast<uint32_t>(items.size());
    std::vector<uint8_t> out;
    if (withHeader)
        out = apeHeaderOrFooter(tagBytes, count, true, withHeader);
    out.insert(out.end(), body.begin(), body.end());
    const std::vector<uint8_t> footer = apeHeaderOrFooter(tagBytes, count, false, withHeader);
    out.insert(out.end(), footer.begin(), footer.end());
    return out;
}
