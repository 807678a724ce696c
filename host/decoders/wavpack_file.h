// A WavPack file read through libwavpack over a StreamFile, with its
// correction file (the one of the same name with .wvc) when one sits beside:
// what the file holds and, when asked for, the text items of its APEv2 tag.
// The opener and the decoder both read the file so.
#pragma once

#include "core/outcome.h"
#include "decoders/stream_file.h"
#include "sheets/tag_fields.h"

#include <cstdint>
#include <string>

struct WavpackContext;

// What the file holds, as libwavpack reads it.
struct WavPackFormat {
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
    bool floatingPoint = false;
    bool lossless = false; // true for a hybrid file read with its correction file
    bool hybrid = false;
    uint64_t frames = 0; // 0 when the file does not say
    bool hasSignature = false;
    std::string correctionPath; // the .wvc used; "" when none is used

    bool isCdAudio() const;
    std::string describe() const; // "24-bit mono at 48000 Hz", "32-bit floating-point ..."
};

class WavPackFile {
  public:
    WavPackFile() = default;
    ~WavPackFile();
    WavPackFile(const WavPackFile&) = delete;
    WavPackFile& operator=(const WavPackFile&) = delete;

    // `file` (open, named `path`) read from its start; it must outlive this
    // object. withTags: the APEv2 tag is read too. Fails, with the reason,
    // when the file cannot be read as WavPack.
    Outcome open(StreamFile& file, const std::string& path, bool withTags);

    WavpackContext* context() const { return context_; }
    const WavPackFormat& format() const { return format_; }
    // The APEv2 tag's text items in the tag's order, of several values the
    // first; none when the file has no APEv2 tag (an ID3v1 tag alone is not
    // read) or was opened without tags.
    TagFields apeItems() const;

  private:
    StreamFile correction_;
    WavpackContext* context_ = nullptr;
    WavPackFormat format_;
};
