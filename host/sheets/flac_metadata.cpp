/*
 * Walks the metadata blocks at the head of a FLAC file and gathers them into a FlacMetadata.
 * readFlacMetadata clears the result and runs a BlockWalk, which finds the signature, then goes
 * from block header to block header and hands each block to BlockWalk::block. There are three
 * ends: a failure, a success with neededBytes set, and a success with audioOffset set. A caller
 * has to look at neededBytes before it uses the rest, and each new call with more bytes starts
 * again from the front.
 */
#include "sheets/flac_metadata.h"

#include "core/audio_shape.h"
#include "core/byte_cursor.h"

namespace {

// Types not listed here fall to the default case of BlockWalk::block and are stepped over.
enum BlockType : uint64_t {
    kStreamInfo = 0,
    kSeekTable = 3,
    kVorbisComment = 4,
    kCueSheet = 5,
    kInvalid = 127,
};
constexpr size_t kStreamInfoBytes = 34;
constexpr size_t kBlockHeaderBytes = 4;
constexpr size_t kId3HeaderBytes = 10;

// An ID3v2 tag's size from its header: four bytes of seven bits each, and
// its footer when the header says there is one.
bool id3TagBytes(const uint8_t* head, size_t size, uint64_t& tagBytes) {
    // When there is no tag, tagBytes is left alone; the walk relies on this to keep its start at
    // 0.
    if (size < kId3HeaderBytes || head[0] != 'I' || head[1] != 'D' || head[2] != '3')
        return false;
    uint64_t body = 0;
    // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the tag takes 267 bytes with its header, or
    // 277 with a footer too.
    for (size_t i = 6; i < 10; ++i)
        body = body << 7 | (head[i] & 0x7F);
    const bool footer = (head[5] & 0x10) != 0;
    tagBytes = kId3HeaderBytes + body + (footer ? kId3HeaderBytes : 0);
    return true;
}

Outcome readStreamInfo(const uint8_t* body, size_t size, FlacStreamInfo& info) {
    ByteCursor cursor(body, size);
    uint64_t minBlock = 0, maxBlock = 0, frameSizes = 0, packed = 0;
    const uint8_t* md5 = nullptr;
    // The walk has checked the block's length.
    if (!cursor.bigEndian(2, minBlock) || !cursor.bigEndian(2, maxBlock) ||
        !cursor.bigEndian(6, frameSizes) || !cursor.bigEndian(8, packed) || !cursor.take(16, md5))
        return Outcome::failure("its STREAMINFO block is cut short");
    // 20 bits of rate, 3 of channels - 1, 5 of bits - 1, 36 of samples.
    info.minBlockSize = static_cast<uint32_t>(minBlock);
    info.maxBlockSize = static_cast<uint32_t>(maxBlock);
    // The four values fill the 64 bits from the top down, so each shift is the number of bits
    // below the value. CD audio holds 44100, 1 and 15 here, which become 44100 Hz, 2 channels and
    // 16 bits.
    info.sampleRate = static_cast<uint32_t>(packed >> 44);
    info.channels = static_cast<uint32_t>(packed >> 41 & 0x7) + 1;
    info.bitsPerSample = static_cast<uint32_t>(packed >> 36 & 0x1F) + 1;
    info.totalSamples = packed & 0xFFFFFFFFFull;
    for (size_t i = 0; i < info.md5.size(); ++i)
        info.md5[i] = md5[i];
    if (info.sampleRate == 0)
        return Outcome::failure("its STREAMINFO block gives a sample rate of 0");
    if (info.bitsPerSample < 4)
        return Outcome::failure("its STREAMINFO block gives " + std::to_string(info.bitsPerSample) +
                                " bits a sample");
    if (minBlock < 16 || maxBlock < minBlock)
        return Outcome::failure("its STREAMINFO block gives blocks of " + std::to_string(minBlock) +
                                " to " + std::to_string(maxBlock) + " samples");
    return Outcome::success();
}

std::string blockAt(uint64_t offset) {
    return "the metadata block at byte " + std::to_string(offset);
}

// One walk over one head. Offsets count from the start of the file, also in the messages. outcome_
// collects warnings and is returned only when the walk reaches the last block; a failure or a call
// for more bytes returns a fresh Outcome without them.
class BlockWalk {
  public:
    BlockWalk(const uint8_t* head, size_t size, uint64_t fileSize, FlacMetadata& metadata)
        : head_(head), size_(size), fileSize_(fileSize), metadata_(metadata) {}

    Outcome run();

  private:
    Outcome block(uint64_t type, const uint8_t* body, size_t bytes, uint64_t offset);
    // The head ends before `end`: ask for it.
    Outcome needUpTo(uint64_t end) {
        // Success with neededBytes set means "not finished", not "read".
        metadata_.neededBytes = end;
        return Outcome::success();
    }

    const uint8_t* head_;
    size_t size_;
    uint64_t fileSize_;
    FlacMetadata& metadata_;
    Outcome outcome_ = Outcome::success();
};

Outcome BlockWalk::run() {
    // Enough to tell an ID3v2 header or the signature.
    const uint64_t first = fileSize_ < kId3HeaderBytes + 4 ? fileSize_ : kId3HeaderBytes + 4;
    // A file of 9 bytes asks for 9, not 14, so the request can be met.
    if (size_ < first)
        return needUpTo(first);
    uint64_t at = 0;
    // A tag of 267 bytes needs 271 for the signature behind it; if the file is shorter than that,
    // more bytes would not help.
    if (id3TagBytes(head_, size_, at) && at + 4 > size_)
        return at + 4 > fileSize_ ? Outcome::failure("it holds only an ID3v2 tag")
                                  : needUpTo(at + 4);
    // The size test guards the four reads after it, for a file of fewer than 4 bytes.
    if (size_ < at + 4 || head_[at] != 'f' || head_[at + 1] != 'L' || head_[at + 2] != 'a' ||
        head_[at + 3] != 'C')
        return Outcome::failure("it does not start with the FLAC signature \"fLaC\"");
    // Stays set if a later block fails, which tells a damaged FLAC file from a file of another
    // kind.
    metadata_.signatureFound = true;
    metadata_.signatureOffset = at;
    at += 4;
    for (bool last = false; !last;) {
        // The file's size is tested before the head's, so neededBytes never exceeds the file. Each
        // round moves on by at least 4 bytes, so a file without a last-block flag ends here.
        if (at + kBlockHeaderBytes > fileSize_)
            return Outcome::failure("it ends inside its metadata, at byte " + std::to_string(at));
        if (at + kBlockHeaderBytes > size_)
            return needUpTo(at + kBlockHeaderBytes);
        ByteCursor header(head_ + at, kBlockHeaderBytes);
        uint64_t flagAndType = 0, length = 0;
        // The results can go unchecked: the tests above made sure of these four bytes.
        header.bigEndian(1, flagAndType);
        header.bigEndian(3, length);
        // A first byte of 0x84 is the last block, of type 4.
        last = (flagAndType & 0x80) != 0;
        const uint64_t type = flagAndType & 0x7F;
        const uint64_t end = at + kBlockHeaderBytes + length;
        // Fails when exactly one side holds: another type in first place, or STREAMINFO in a later
        // one.
        if ((at == metadata_.signatureOffset + 4) != (type == kStreamInfo))
            return Outcome::failure(type == kStreamInfo
                                        ? blockAt(at) + " is a second STREAMINFO"
                                        : "its first metadata block is not STREAMINFO");
        if (type == kStreamInfo && length != kStreamInfoBytes)
            return Outcome::failure("its STREAMINFO block is " + std::to_string(length) +
                                    " bytes long instead of 34");
        if (end > fileSize_)
            return Outcome::failure(blockAt(at) + " runs past the end of the file");
        const bool wanted = type == kStreamInfo || type == kVorbisComment || type == kCueSheet;
        // Only blocks whose body is read must lie within the head. A long PICTURE as the last
        // block is stepped over unread, so audioOffset can lie beyond the bytes given.
        if (wanted && end > size_)
            return needUpTo(end);
        // Unwanted types get nullptr as their body, so a case added to block() that reads its body
        // must also be added to `wanted`.
        const Outcome read = block(type, wanted ? head_ + at + kBlockHeaderBytes : nullptr,
                                   static_cast<size_t>(length), at);
        if (!read.ok)
            return read;
        at = end;
    }
    metadata_.audioOffset = at;
    return outcome_;
}

Outcome BlockWalk::block(uint64_t type, const uint8_t* body, size_t bytes, uint64_t offset) {
    switch (type) {
    case kStreamInfo:
        return readStreamInfo(body, bytes, metadata_.streamInfo);
    case kSeekTable:
        metadata_.hasSeekTable = true;
        return Outcome::success();
    case kVorbisComment: {
        // Tested before parsing, so that a second block cannot overwrite the first one's comment.
        if (metadata_.hasComment)
            return Outcome::failure(blockAt(offset) + " is a second VORBIS_COMMENT");
        metadata_.hasComment = true;
        const Outcome read = parseVorbisComment(body, bytes, metadata_.comment);
        if (!read.ok)
            return Outcome::failure("its VORBIS_COMMENT block " + read.error);
        // Kept in outcome_, since this function's own success is dropped by run().
        for (const std::string& warning : read.warnings)
            outcome_.warnings.push_back("its VORBIS_COMMENT block " + warning);
        return Outcome::success();
    }
    case kCueSheet: {
        if (metadata_.hasCueSheet)
            return Outcome::failure(blockAt(offset) + " is a second CUESHEET");
        metadata_.hasCueSheet = true;
        const Outcome read = parseFlacCueSheetBlock(body, bytes, metadata_.cueSheet);
        return read.ok ? read : Outcome::failure("its CUESHEET block " + read.error);
    }
    case kInvalid:
        return Outcome::failure(blockAt(offset) + " is of the invalid type 127");
    default:
        return Outcome::success(); // PADDING, APPLICATION, PICTURE and types to come
    }
}

} // namespace

bool FlacStreamInfo::hasMd5() const {
    for (uint8_t byte : md5)
        if (byte != 0)
            return true;
    return false;
}

bool FlacStreamInfo::isCdAudio() const {
    return bitsPerSample == 16 && channels == 2 && sampleRate == 44100;
}

std::string FlacStreamInfo::describe() const {
    return describeAudioShape(bitsPerSample, channels, sampleRate);
}

Outcome readFlacMetadata(const uint8_t* head, size_t size, uint64_t fileSize,
                         FlacMetadata& metadata) {
    // Needed for a repeat call with more bytes: a hasComment left from the last try would make the
    // first VORBIS_COMMENT count as a second.
    metadata = FlacMetadata{};
    // Bytes past the stated end of the file are ignored; the cast fits, as fileSize is the smaller
    // here.
    if (size > fileSize)
        size = static_cast<size_t>(fileSize);
    return BlockWalk(head, size, fileSize, metadata).run();
}
