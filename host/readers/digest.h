// A 64-bit FNV-1a digest of bytes, for telling whether what two processes
// read was the same: it tells apart inputs that differ by accident (an edit,
// a file replaced), not inputs forged to collide, which is all it is asked
// for here (whoever can forge the input can simply edit it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Digest {
  public:
    void add(std::string_view bytes);
    // A number, as its 8 little-endian bytes.
    void add(uint64_t value);
    // 16 lower-case hexadecimal digits.
    std::string text() const;

  private:
    uint64_t state_ = 0xcbf29ce484222325ull;
};
