/*
 * Runs one forward pass of libFLAC's stream decoder over the file's metadata and copies what it
 * finds into plain structures that outlive the decoder. readFlacMetadata sets the pass up; libFLAC
 * then pulls bytes through readBytes and hands each parsed block to takeMetadata, which works out
 * its byte offset and lets takeBlock sort it by type. The callbacks share one Reading, in which
 * the first fault stays and ends the pass at the next read. Where libFLAC itself stops without a
 * fault noted there, stopAt words the reason from the decoder's state and the offset reached.
 */
#include "decoders/flac_metadata_reader.h"

#include "cd_audio.h"
#include "core/audio_shape.h"

#include <FLAC/stream_decoder.h>

namespace {

constexpr uint32_t kStreamInfoBytes = 34;
// A block's header is one byte of last-block flag and type, then three bytes of length; that
// length does not count the header.
constexpr uint64_t kBlockHeaderBytes = 4;
// The vendor text's length and the count of fields.
constexpr uint64_t kCommentCountsBytes = 8;
constexpr unsigned kInvalidType = 127;
// Beyond this the metadata is not a FLAC file's but a damaged one's.
constexpr uint64_t kMaxMetadataBytes = 256ull << 20;

std::string blockAt(uint64_t offset) {
    return "the metadata block at byte " + std::to_string(offset);
}

// What libFLAC gave of the file so far, and the first fault found in it.
struct Reading {
    // The members are set in the order they are declared, so firstBlock must stay declared before
    // next, which copies it. The 4 steps over "fLaC": with the signature at byte 0 the first block
    // is at byte 4.
    Reading(StreamFile& input, uint64_t signatureOffset, FlacMetadata& read)
        : file(input), firstBlock(signatureOffset + 4), next(firstBlock), metadata(read) {}

    StreamFile& file;
    const uint64_t firstBlock; // where STREAMINFO belongs
    uint64_t next;             // where the block after those given begins
    FlacMetadata& metadata;
    bool haveStreamInfo = false;
    // A cue sheet needs no such flag here, since metadata.hasCueSheet does the same work.
    bool haveComment = false;
    // Once set, nothing more is read: the read callback ends the pass.
    std::string fault;
    bool badMetadata = false; // libFLAC found a block that does not hold what its length says
    std::vector<std::string> warnings;
};

// An empty text means the values are usable. Both block sizes are checked by the lower bound too:
// a minimum of at least 16 and a maximum no smaller than it put both at 16 or more.
std::string streamInfoFault(const FLAC__StreamMetadata_StreamInfo& info) {
    if (info.sample_rate == 0)
        return "its STREAMINFO block gives a sample rate of 0";
    if (info.bits_per_sample < 4)
        return "its STREAMINFO block gives " + std::to_string(info.bits_per_sample) +
               " bits a sample";
    if (info.min_blocksize < 16 || info.max_blocksize < info.min_blocksize)
        return "its STREAMINFO block gives blocks of " + std::to_string(info.min_blocksize) +
               " to " + std::to_string(info.max_blocksize) + " samples";
    return "";
}

std::string takeStreamInfo(const FLAC__StreamMetadata& block, FlacStreamInfo& info) {
    // The length is checked before anything is copied. A value refused further down is already in
    // `info` by then, so the metadata is of use only when the whole read succeeds.
    if (block.length != kStreamInfoBytes)
        return "its STREAMINFO block is " + std::to_string(block.length) +
               " bytes long instead of 34";
    const FLAC__StreamMetadata_StreamInfo& read = block.data.stream_info;
    info.sampleRate = read.sample_rate;
    info.channels = read.channels;
    info.bitsPerSample = read.bits_per_sample;
    info.totalSamples = read.total_samples;
    info.hasMd5 = false;
    // One byte other than zero anywhere in the sum is enough to count it as stored.
    for (FLAC__byte byte : read.md5sum)
        info.hasMd5 |= byte != 0;
    return streamInfoFault(read);
}

// libFLAC keeps the fields before one that runs past the block and steps
// over the rest (a vendor text that runs past it refuses as damaged).
std::string takeComment(const FLAC__StreamMetadata& block, Reading& reading) {
    const FLAC__StreamMetadata_VorbisComment& comment = block.data.vorbis_comment;
    if (block.length < kCommentCountsBytes)
        return "its VORBIS_COMMENT block ends inside its vendor text";
    // Counts the bytes the kept fields account for, to compare with the block's length. A vendor
    // text of 10 bytes gives 18; one field "TITLE=abc" adds its 4-byte length and 9 bytes, making
    // 31. In a block of 40 bytes that leaves 9 unaccounted for, and the warning names field 2.
    uint64_t used = kCommentCountsBytes + comment.vendor_string.length;
    for (FLAC__uint32 i = 0; i < comment.num_comments; ++i) {
        const FLAC__StreamMetadata_VorbisComment_Entry& entry = comment.comments[i];
        // Added before the null check below, so an entry without text still counts towards the
        // block's length.
        used += 4 + entry.length;
        if (entry.entry == nullptr)
            continue;
        const std::string field(reinterpret_cast<const char*>(entry.entry), entry.length);
        const size_t equals = field.find('=');
        // The split is at the first '=': "A=b=c" becomes the name A with the value "b=c". A field
        // that starts with '=' has no name and is left out as well.
        if (equals != std::string::npos && equals > 0)
            reading.metadata.comment.push_back(
                TagField{field.substr(0, equals), field.substr(equals + 1)});
    }
    if (used < block.length)
        reading.warnings.push_back("its VORBIS_COMMENT block ends inside its field " +
                                   std::to_string(comment.num_comments + 1) +
                                   "; the fields from there on are not read");
    return "";
}

// The catalog and ISRC fields are NUL-ended within their size.
std::string fixedText(const char* text, size_t size) {
    // The size bounds the scan, so a text that fills its array without a NUL is still read no
    // further than the array.
    size_t length = 0;
    while (length < size && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

// Copies everything out, as the block is libFLAC's and does not outlast the callback. The lead-out
// is among the tracks, since num_tracks counts it.
void takeCueSheet(const FLAC__StreamMetadata_CueSheet& read, FlacCueSheet& sheet) {
    sheet = FlacCueSheet{};
    sheet.catalog = fixedText(read.media_catalog_number, sizeof read.media_catalog_number);
    sheet.leadInSamples = read.lead_in;
    sheet.isCd = read.is_cd != 0;
    for (uint32_t t = 0; t < read.num_tracks; ++t) {
        const FLAC__StreamMetadata_CueSheet_Track& from = read.tracks[t];
        FlacCueTrack track;
        track.offset = from.offset;
        track.number = from.number;
        track.isrc = fixedText(from.isrc, sizeof from.isrc);
        // The cue sheet's track type is 0 for audio and 1 for anything else.
        track.audio = from.type == 0;
        track.preEmphasis = from.pre_emphasis != 0;
        // A track without index points, as the lead-out is, leaves the list empty; its indices
        // pointer is then not touched.
        for (uint32_t i = 0; i < from.num_indices; ++i)
            track.indexes.push_back(FlacCueIndex{from.indices[i].offset, from.indices[i].number});
        sheet.tracks.push_back(track);
    }
}

// A null text becomes an empty one and null data an empty picture, so callers need no null checks.
// The type is kept as a plain number, which leaves room for types the enumeration does not name.
ImagePicture pictureOf(const FLAC__StreamMetadata_Picture& read) {
    ImagePicture picture;
    picture.type = static_cast<uint32_t>(read.type);
    picture.mimeType = read.mime_type != nullptr ? read.mime_type : "";
    picture.description =
        read.description != nullptr ? reinterpret_cast<const char*>(read.description) : "";
    if (read.data != nullptr)
        picture.data.assign(read.data, read.data + read.data_length);
    return picture;
}

// One block libFLAC read whole, at `offset`: "" when it is sound.
std::string takeBlock(const FLAC__StreamMetadata& block, uint64_t offset, Reading& reading) {
    FlacMetadata& metadata = reading.metadata;
    const bool isStreamInfo = block.type == FLAC__METADATA_TYPE_STREAMINFO;
    // The two sides must agree: STREAMINFO has to be at the first offset and nowhere else. With
    // firstBlock at 4, another type at byte 4 is refused, and so is a STREAMINFO at byte 42. The
    // STREAMINFO case below can therefore run only once in a pass.
    if ((offset == reading.firstBlock) != isStreamInfo)
        return isStreamInfo ? blockAt(offset) + " is a second STREAMINFO"
                            : "its first metadata block is not STREAMINFO";
    // The switch goes over the plain number because 127 is not a value libFLAC's enumeration
    // names.
    switch (static_cast<unsigned>(block.type)) {
    case FLAC__METADATA_TYPE_STREAMINFO:
        reading.haveStreamInfo = true;
        return takeStreamInfo(block, metadata.streamInfo);
    case FLAC__METADATA_TYPE_VORBIS_COMMENT:
        if (reading.haveComment)
            return blockAt(offset) + " is a second VORBIS_COMMENT";
        // Set before the contents are looked at, so even a comment block without a single usable
        // field counts as the one allowed.
        reading.haveComment = true;
        return takeComment(block, reading);
    case FLAC__METADATA_TYPE_CUESHEET:
        if (metadata.hasCueSheet)
            return blockAt(offset) + " is a second CUESHEET";
        metadata.hasCueSheet = true;
        takeCueSheet(block.data.cue_sheet, metadata.cueSheet);
        return "";
    case FLAC__METADATA_TYPE_PICTURE:
        // Pictures may repeat, unlike the comment and the cue sheet, so each is appended.
        metadata.pictures.push_back(pictureOf(block.data.picture));
        return "";
    case kInvalidType:
        return blockAt(offset) + " is of the invalid type 127";
    default:
        return ""; // PADDING, APPLICATION, SEEKTABLE and types to come
    }
}

// Feeds libFLAC and is also where a fault takes effect: once one is set, from here or from
// takeMetadata, no more bytes are read and the decoder is told to abort. The limit is on the
// position in the file, so an ID3v2 tag in front counts towards it.
FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                        size_t* bytes, void* client) {
    Reading& reading = *static_cast<Reading*>(client);
    const uint64_t at = reading.file.position();
    if (reading.fault.empty() && at >= kMaxMetadataBytes)
        reading.fault = "its metadata runs past " + std::to_string(kMaxMetadataBytes >> 20) + " MB";
    size_t got = 0;
    if (reading.fault.empty()) {
        // The request is cut to what remains below the limit: at 100 bytes short of it, a request
        // for 8192 reads 100, and the next call sets the fault. The test above keeps this
        // subtraction from going below zero.
        const uint64_t left = kMaxMetadataBytes - at;
        if (!reading.file.read(buffer, *bytes < left ? *bytes : static_cast<size_t>(left), got))
            reading.fault = reading.file.error();
    }
    *bytes = got;
    if (!reading.fault.empty())
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                    : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// libFLAC does not initialise without a write callback, so one is given although no audio is
// wanted.
FLAC__StreamDecoderWriteStatus noFrames(const FLAC__StreamDecoder*, const FLAC__Frame*,
                                        const FLAC__int32* const[], void*) {
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT; // the pass ends with the metadata
}

// `next` moves on before the block is judged, and does so even after a fault, so it stays the
// start of the first block not given. From 4, a STREAMINFO of 34 bytes moves it to 4 + 4 + 34 =
// 42.
void takeMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client) {
    Reading& reading = *static_cast<Reading*>(client);
    const uint64_t offset = reading.next;
    reading.next += kBlockHeaderBytes + block->length;
    if (reading.fault.empty())
        reading.fault = takeBlock(*block, offset, reading);
}

void takeError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client) {
    // The one status the metadata can give: a block whose contents do not
    // fit its length, where libFLAC stops (stopAt words it).
    if (status == FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA)
        static_cast<Reading*>(client)->badMetadata = true;
}

// Why libFLAC stopped inside the block at reading.next, the first it could
// not give whole.
std::string stopAt(const Reading& reading, FLAC__StreamDecoderState state) {
    // takeMetadata was not called for the block that failed, so `next` still points at its header.
    // The tests below go from the special to the general, and their order decides the wording.
    const uint64_t at = reading.next;
    // libFLAC takes the signature right after an ID3v2 tag's size, not after a footer.
    if (state == FLAC__STREAM_DECODER_SEARCH_FOR_METADATA)
        return "its ID3v2 tag is not followed by the FLAC signature \"fLaC\"";
    // Tested before the end-of-stream state, which a file cut inside a block header can reach too.
    // With the block at byte 42 and a file of 44 bytes, 46 > 44 and the header itself is
    // incomplete; in a file of 100 bytes the header is whole and it is the contents that run out.
    if (at + kBlockHeaderBytes > reading.file.size())
        return "it ends inside its metadata, at byte " + std::to_string(at);
    if (state == FLAC__STREAM_DECODER_END_OF_STREAM)
        return blockAt(at) + " runs past the end of the file";
    // libFLAC refuses a STREAMINFO shorter than its fields without a word.
    if (state == FLAC__STREAM_DECODER_READ_METADATA && !reading.badMetadata)
        return at == reading.firstBlock ? "its STREAMINFO block is shorter than 34 bytes"
                                        : blockAt(at) + " is a second STREAMINFO";
    return blockAt(at) + " is damaged: what it holds does not fit its length";
}

// Frees the decoder on every way out of readFlacMetadata. It is declared there after the Reading,
// so it is destroyed first, while the object the callbacks point to still exists.
struct DecoderOwner {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    ~DecoderOwner() {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete(decoder);
    }
};

} // namespace

bool FlacStreamInfo::isCdAudio() const {
    return bitsPerSample == 16 && channels == kCdChannels && sampleRate == kCdSampleRate;
}

std::string FlacStreamInfo::describe() const {
    return describeAudioShape(bitsPerSample, channels, sampleRate);
}

Outcome readFlacMetadata(StreamFile& file, uint64_t signatureOffset, FlacMetadata& metadata) {
    // Clears what an earlier read left, since takeBlock appends pictures and fields and takes a
    // set hasCueSheet for a duplicate.
    metadata = FlacMetadata{};
    Reading reading(file, signatureOffset, metadata);
    const DecoderOwner owner;
    // libFLAC skips an ID3v2 tag by itself, so the pass starts at byte 0 and not at
    // signatureOffset, which serves only to count block offsets.
    if (owner.decoder == nullptr || !file.seek(0))
        return Outcome::failure(owner.decoder == nullptr ? "there is not enough memory to read it"
                                                         : file.error());
    // By default libFLAC reports STREAMINFO alone and skips the rest; `next` would then miss the
    // skipped blocks. This has to be set before the decoder is initialised.
    FLAC__stream_decoder_set_metadata_respond_all(owner.decoder);
    // The null callbacks are those for seeking, telling the position, the length and the end of
    // the file: without them libFLAC only reads forward.
    if (FLAC__stream_decoder_init_stream(owner.decoder, readBytes, nullptr, nullptr, nullptr,
                                         nullptr, noFrames, takeMetadata, takeError,
                                         &reading) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return Outcome::failure("there is not enough memory to read it");
    // The result is kept because the fault has to be looked at first. An abort from readBytes
    // makes this call fail too, and a fault in the last block can be set although the call
    // succeeds.
    const bool read = FLAC__stream_decoder_process_until_end_of_metadata(owner.decoder) != 0;
    if (!reading.fault.empty())
        return Outcome::failure(reading.fault);
    if (!read)
        return Outcome::failure(stopAt(reading, FLAC__stream_decoder_get_state(owner.decoder)));
    // Without this a pass that gave no block at all would succeed with a stream info of zeros.
    if (!reading.haveStreamInfo)
        return Outcome::failure("its first metadata block is not STREAMINFO");
    Outcome outcome = Outcome::success();
    outcome.warnings = reading.warnings;
    return outcome;
}
