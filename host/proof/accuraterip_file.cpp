/*
 * Builds the relative path of a disc's AccurateRip file and parses such a file into pressings. The
 * parser walks the bytes with a Cursor that does no checking of its own, so it compares left()
 * with the size of what follows before each run of reads. The first short or foreign record ends
 * the parse; the records before it are already in `pressings` by then, so callers must go by the
 * Outcome.
 */
#include "proof/accuraterip_file.h"

#include "proof/disc_ids_text.h"
#include "core/hex_text.h"

#include <cstdio>

namespace {

constexpr size_t kRecordHeadBytes = 13;
constexpr size_t kTrackEntryBytes = 9;

// Reads through the file, never past its end.
class Cursor {
  public:
    Cursor(const uint8_t* bytes, size_t size) : bytes_(bytes), left_(size) {}

    size_t left() const { return left_; }
    uint8_t byte() {
        // Needs at least one byte left: from 0 the count would wrap to a huge value and left()
        // would no longer guard anything.
        --left_;
        return *bytes_++;
    }
    uint32_t word() {
        // Built lowest byte first, so 78 56 34 12 becomes 0x12345678 whatever the processor's own
        // byte order.
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{byte()} << (8 * i);
        return value;
    }

  private:
    const uint8_t* bytes_;
    size_t left_;
};

std::string recordName(size_t index) {
    return "record " + std::to_string(index + 1);
}

} // namespace

std::string accurateRipFilePath(const AccurateRipDiscId& disc) {
    const char* const digits = "0123456789abcdef";
    // An id1 of 0x0012ab3f gives "f/3/b/". The array has no terminator, which is why the string
    // below is made with its length.
    const char folders[] = {digits[disc.id1 & 0xF],      '/', digits[disc.id1 >> 4 & 0xF], '/',
                            digits[disc.id1 >> 8 & 0xF], '/'};
    return std::string(folders, sizeof folders) + "dBAR-" + accurateRipIdText(disc) + ".bin";
}

Outcome readAccurateRipFile(const uint8_t* bytes, size_t size, const AccurateRipDiscId& disc,
                            std::vector<AccurateRipPressing>& pressings) {
    pressings.clear();
    if (size == 0)
        return Outcome::failure("the AccurateRip file is empty");
    Cursor cursor(bytes, size);
    while (cursor.left() > 0) {
        const std::string record = recordName(pressings.size());
        if (cursor.left() < kRecordHeadBytes)
            return Outcome::failure("the AccurateRip file is cut short in " + record);
        const uint8_t trackCount = cursor.byte();
        // Each initializer is complete before the next begins, so the three reads keep the file's
        // order.
        const uint32_t id1 = cursor.word(), id2 = cursor.word(), freedbId = cursor.word();
        if (trackCount != disc.audioTracks || id1 != disc.id1 || id2 != disc.id2 ||
            freedbId != disc.freedbId)
            return Outcome::failure("the AccurateRip file is of another disc: " + record +
                                    " is of " + std::to_string(trackCount) + " tracks, " +
                                    lowerHex(id1) + "-" + lowerHex(id2) + "-" + lowerHex(freedbId) +
                                    ", not " + std::to_string(disc.audioTracks) + " tracks, " +
                                    lowerHex(disc.id1) + "-" + lowerHex(disc.id2) + "-" +
                                    lowerHex(disc.freedbId));
        if (cursor.left() < trackCount * kTrackEntryBytes)
            return Outcome::failure("the AccurateRip file is cut short in " + record);
        AccurateRipPressing pressing;
        pressing.tracks.resize(trackCount);
        for (AccurateRipEntry& entry : pressing.tracks) {
            entry.confidence = cursor.byte();
            entry.checksum = cursor.word();
            entry.offsetFinder = cursor.word();
        }
        pressings.push_back(std::move(pressing));
    }
    return Outcome::success();
}
