// MD5 of a stream of bytes fed in pieces: the signature FLAC and WavPack
// files keep of their decoded audio (its samples as little-endian bytes), so
// that a decoder can tell the audio it gave is the audio that was encoded.
// Not for anything where a forged collision would matter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using Md5Digest = std::array<uint8_t, 16>;

class Md5 {
  public:
    void add(const uint8_t* bytes, size_t size);
    // The digest of all that was added; the object is spent.
    Md5Digest finish();

  private:
    void block(const uint8_t* bytes);

    uint32_t state_[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    uint8_t pending_[64] = {};
    size_t pendingBytes_ = 0;
    uint64_t totalBytes_ = 0;
};
