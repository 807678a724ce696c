// What the tests expect, written down apart from the product's own tables so
// that a mistake in one of them cannot agree with itself: the catalogue's
// bitrates, the encoder library's entry points, the mono mix, the ID3v1 tag's
// bytes, the genre names and the texts of the plug-in's message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oracle {

// The 28 formats: these 14 bitrates (kbit/s), each first in stereo (even
// index) and then in mono (odd index).
constexpr int32_t kFormatCount = 28;
constexpr uint16_t kBitrates[kFormatCount / 2] = {32,  40,  48,  56,  64,  80,  96,
                                                  112, 128, 160, 192, 224, 256, 320};

constexpr uint16_t bitrateOf(int32_t formatIndex) {
    return kBitrates[formatIndex / 2];
}
constexpr bool isStereo(int32_t formatIndex) {
    return formatIndex % 2 == 0;
}

// The five entry points a BLADEENC.DLL exports and the plug-in binds by name.
constexpr const char* kEncoderEntryPoints[] = {"beInitStream", "beEncodeChunk", "beDeinitStream",
                                               "beCloseStream", "beVersion"};

// floor((left + right) / 2): a mono format's sample for one stereo frame.
int16_t monoMix(int16_t left, int16_t right);

// The 128 bytes of an ID3v1 tag: "TAG", the three texts cut at 30 bytes,
// zero year and comment, the genre byte.
constexpr uint8_t kNoGenre = 255;
std::vector<uint8_t> id3v1Tag(const std::string& title, const std::string& artist,
                              const std::string& album, uint8_t genreByte);

// The 126 genre names a tag can carry, by index.
std::vector<std::string> genreNames();

// Genre texts and the tag byte each must give: spellings that match, in any
// case of A to Z, and near misses that match nothing.
struct GenreCase {
    const char* text;
    uint8_t genreByte;
};
extern const std::vector<GenreCase> kGenreCases;

// The plug-in's message box texts.
constexpr char kMessageCaption[] = "Vantrel";
constexpr char kIllegalStreamHandle[] = "Illegal Stream Handle";
constexpr char kInvalidPlugInNumber[] = "Invalid PlugIn Number";
// What the box says when beEncodeChunk returns result.
const char* encoderFailureText(int32_t result);

} // namespace oracle
