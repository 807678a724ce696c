// Builds FLAC files byte by byte, for libFLAC to read through the host's
// opener, and APEv2 tags to append to WavPack files, for the reader tests
// and the fuzzer: every block and field in any shape, lengths that lie
// included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FlacBuilder {
  public:
    FlacBuilder& streamInfo(uint32_t rate, uint32_t channels, uint32_t bits, uint64_t samples);
    // Any block; `declaredLength` (when not -1) is what its header says.
    FlacBuilder& block(uint8_t type, const std::vector<uint8_t>& body, int64_t declaredLength = -1);
    FlacBuilder& vorbisComment(const std::vector<std::string>& fields,
                               const std::string& vendor = "builder");
    FlacBuilder& picture(uint32_t type, const std::string& mimeType, const std::string& description,
                         const std::vector<uint8_t>& data);
    // The blocks behind the signature (the last one flagged), then `audio`.
    std::vector<uint8_t> bytes(const std::vector<uint8_t>& audio = {}) const;

  private:
    struct Block {
        uint8_t type;
        std::vector<uint8_t> body;
        int64_t declaredLength;
    };
    std::vector<Block> blocks_;
};

struct BuiltCueIndex {
    uint64_t offset;
    uint8_t number;
};
struct BuiltCueTrack {
    uint64_t offset;
    uint8_t number;
    bool audio;
    std::vector<BuiltCueIndex> indexes;
};
// A CUESHEET block's body.
std::vector<uint8_t> flacCueSheetBody(const std::vector<BuiltCueTrack>& tracks, bool isCd = true,
                                      const std::string& catalog = "");

struct BuiltApeItem {
    std::string name;
    std::string value;
    uint32_t flags = 0; // 0 text, 2 binary
};
// An APEv2 tag (header when asked, items, footer) to append to a file.
std::vector<uint8_t> apeTag(const std::vector<BuiltApeItem>& items, bool withHeader = true);
