/*
 * Reads a Vorbis comment front to back with one cursor: vendor length and text, field count, then
 * a length and the bytes for each field. A break before the fields fails the parse, while one
 * inside a field only ends the loop.
 */
#include "sheets/vorbis_comment.h"

#include "core/byte_cursor.h"

Outcome parseVorbisComment(const uint8_t* bytes, size_t size, VorbisComment& comment) {
    comment = VorbisComment{};
    ByteCursor cursor(bytes, size);
    uint32_t length = 0, count = 0;
    if (!cursor.littleEndian32(length) || !cursor.text(length, comment.vendor) ||
        !cursor.littleEndian32(count))
        return Outcome::failure("ends inside its vendor text");
    Outcome parsed = Outcome::success();
    for (uint32_t i = 0; i < count; ++i) {
        std::string field;
        if (!cursor.littleEndian32(length) || !cursor.text(length, field)) {
            // As libFLAC does, the fields before the break are kept.
            parsed.warnings.push_back("ends inside its field " + std::to_string(i + 1) + " of " +
                                      std::to_string(count) +
                                      "; the fields from there on are not read");
            break;
        }
        // The first '=' splits the field, so "A=b=c" gives the name A and the value "b=c"; "=x"
        // has no name and is dropped without a warning.
        const size_t equals = field.find('=');
        if (equals != std::string::npos && equals > 0)
            comment.fields.push_back(TagField{field.substr(0, equals), field.substr(equals + 1)});
    }
    return parsed;
}
