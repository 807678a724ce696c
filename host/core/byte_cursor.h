// Reads a structure of outside bytes front to back. Every read is checked
// against the bytes that are left: one that would run past them reads
// nothing, returns false and leaves the cursor where it was, so a reader
// cannot look beyond what it was given whatever the lengths inside say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ByteCursor {
  public:
    ByteCursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    size_t offset() const { return at_; }
    size_t remaining() const { return size_ - at_; }

    // An unsigned number of `count` bytes (1 to 8), most significant first.
    bool bigEndian(size_t count, uint64_t& value) { return number(count, true, value); }
    bool littleEndian(size_t count, uint64_t& value) { return number(count, false, value); }
    bool littleEndian32(uint32_t& value) {
        uint64_t wide = 0;
        const bool ok = littleEndian(4, wide);
        value = static_cast<uint32_t>(wide);
        return ok;
    }
    bool text(size_t count, std::string& value) {
        if (count > remaining())
            return false;
        value.assign(reinterpret_cast<const char*>(bytes_ + at_), count);
        at_ += count;
        return true;
    }
    // The next `count` bytes in place.
    bool take(size_t count, const uint8_t*& start) {
        if (count > remaining())
            return false;
        start = bytes_ + at_;
        at_ += count;
        return true;
    }
    bool skip(size_t count) {
        const uint8_t* ignored = nullptr;
        return take(count, ignored);
    }

  private:
    bool number(size_t count, bool mostSignificantFirst, uint64_t& value) {
        const uint8_t* start = nullptr;
        if (count == 0 || count > 8 || !take(count, start))
            return false;
        value = 0;
        for (size_t i = 0; i < count; ++i)
            value |= uint64_t{start[i]} << 8 * (mostSignificantFirst ? count - 1 - i : i);
        return true;
    }

    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};
