// ID3v2 tags and their frames built byte by byte for the tests of the
// readers: every version's frame header, seven-bit sizes, unsynchronisation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace id3v2_bytes {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A literal's bytes, the NULs inside it too.
template <size_t N> inline Bytes text(const char (&s)[N]) {
    return Bytes(s, s + N - 1);
}

inline Bytes bigEndian(uint32_t value, int count) {
    Bytes bytes;
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
    return bytes;
}

inline Bytes syncSafe(uint32_t value) {
    return {static_cast<uint8_t>(value >> 21 & 0x7F), static_cast<uint8_t>(value >> 14 & 0x7F),
            static_cast<uint8_t>(value >> 7 & 0x7F), static_cast<uint8_t>(value & 0x7F)};
}

// A tag of the version given around frames already laid out for it.
inline Bytes id3v2(int version, uint8_t flags, const Bytes& body) {
    return text("ID3") + Bytes{static_cast<uint8_t>(version), 0, flags} +
           syncSafe(static_cast<uint32_t>(body.size())) + body;
}

inline Bytes frame22(const std::string& id, const Bytes& content) {
    return text(id) + bigEndian(static_cast<uint32_t>(content.size()), 3) + content;
}

inline Bytes frame23(const std::string& id, const Bytes& content) {
    return text(id) + bigEndian(static_cast<uint32_t>(content.size()), 4) + Bytes{0, 0} + content;
}

inline Bytes frame24(const std::string& id, const Bytes& content, uint8_t flags = 0) {
    return text(id) + syncSafe(static_cast<uint32_t>(content.size())) + Bytes{0, flags} + content;
}

// FF followed by a byte that could start a sync, or by 00, gets a 00 between.
inline Bytes unsynchronised(const Bytes& bytes) {
    Bytes out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF && i + 1 < bytes.size() && (bytes[i + 1] >= 0xE0 || bytes[i + 1] == 0))
            out.push_back(0);
    }
    return out;
}

} // namespace id3v2_bytes
