/*
 * Decodes a run of sample frames through libFLAC and gives them out in pieces of the size the
 * caller asks for. start opens the file, checks the format and seeks; decode then copies from the
 * pending frames and calls decodeMore whenever they are used up; finish checks the signature once
 * a whole file has been given. The callbacks and the methods share one Decoder: takeFrame fills
 * its pending frames, and errors are noted there as faults. Since libFLAC can carry on after
 * reporting an error, the methods look at that fault after each call into it.
 */
#include "decoders/flac_pcm_reader.h"

#include "decoders/stream_file.h"
#include "cd_audio.h"

#include <FLAC/stream_decoder.h>

#include <cstring>
#include <vector>

namespace {

// The largest block a FLAC frame may hold: the pending frames never grow
// past it, so the callbacks called from libFLAC never allocate.
constexpr size_t kMaxBlockFrames = 65535;

// Lost sync, and a status not listed here, come out at the text below the switch.
const char* errorStatusText(FLAC__StreamDecoderErrorStatus status) {
    switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
        return "a frame's CRC does not match its audio (the audio is damaged)";
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
        return "a frame's header is damaged";
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
        return "its audio cannot be decoded";
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA:
        return "its metadata is damaged";
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
        break;
    }
    return "the frames' sync is lost (the audio is damaged or missing)";
}

} // namespace

// libFLAC keeps a plain pointer to this object for its callbacks, so it lives on the heap behind
// decoder_ and must not move while the decoder exists.
struct FlacPcmReader::Decoder {
    StreamFile file;
    FLAC__StreamDecoder* flac = nullptr;
    // Each entry is one stereo frame, the left sample in the low 16 bits and the right one in the
    // high 16.
    std::vector<uint32_t> pending; // decoded frames not yet given
    size_t pendingAt = 0;
    uint64_t pendingFirst = 0; // the frame number of pending[0]
    // Tells takeFrame whether a new block follows on from the last, and serves as the place of a
    // fault that carries no frame number of its own.
    uint64_t decodedTo = 0;    // the frame after the last one decoded
    // What the stream says of itself (STREAMINFO).
    bool haveInfo = false;
    uint32_t sampleRate = 0, channels = 0, bits = 0;
    uint64_t totalFrames = 0;
    bool hasSignature = false;
    // The first fault the callbacks saw: libFLAC's error status, a frame of
    // another format, or the file's own read error.
    bool faulted = false;
    std::string fault;
    uint64_t faultAt = 0;

    // Runs before the members are destroyed, so the file and the buffer are still there while
    // libFLAC shuts down.
    ~Decoder() {
        if (flac != nullptr)
            FLAC__stream_decoder_delete(flac);
    }
    // Only the first fault is kept, because one break in the stream can set off further errors
    // whose text and place would mislead.
    void noteFault(const std::string& what, uint64_t frame) {
        if (!faulted) {
            faulted = true;
            fault = what;
            faultAt = frame;
        }
    }
};

namespace {

using Decoder = FlacPcmReader::Decoder;

FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                        size_t* bytes, void* client) {
    Decoder& d = *static_cast<Decoder*>(client);
    size_t got = 0;
    if (!d.file.read(buffer, *bytes, got)) {
        d.noteFault(d.file.error(), d.decodedTo);
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    *bytes = got;
    return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                    : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// A failed seek notes no fault here; start then falls back on its own wording.
FLAC__StreamDecoderSeekStatus seekBytes(const FLAC__StreamDecoder*, FLAC__uint64 offset,
                                        void* client) {
    Decoder& d = *static_cast<Decoder*>(client);
    return d.file.seek(offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                               : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus tellBytes(const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                        void* client) {
    *offset = static_cast<Decoder*>(client)->file.position();
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus fileLength(const FLAC__StreamDecoder*, FLAC__uint64* length,
                                           void* client) {
    *length = static_cast<Decoder*>(client)->file.size();
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool atEnd(const FLAC__StreamDecoder*, void* client) {
    const Decoder& d = *static_cast<Decoder*>(client);
    return d.file.position() >= d.file.size();
}

FLAC__StreamDecoderWriteStatus takeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* client) {
    Decoder& d = *static_cast<Decoder*>(client);
    const FLAC__FrameHeader& header = frame->header;
    const uint64_t first = header.number.sample_number;
    // start checks STREAMINFO alone, while each frame's header states its format anew and may
    // differ from it. The block size limit keeps one block within the room reserved for the
    // pending frames.
    if (header.channels != kCdChannels || header.bits_per_sample != 16 ||
        header.sample_rate != kCdSampleRate || header.blocksize > kMaxBlockFrames) {
        d.noteFault("a frame is not of 16-bit stereo at 44100 Hz", first);
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // What was given is dropped; after a seek, libFLAC starts at the frame sought.
    if (d.pendingAt == d.pending.size() || first != d.decodedTo) {
        d.pending.clear();
        d.pendingAt = 0;
        // With 4096 frames given and used up, the next block starts at 4096 and so does the
        // numbering here. After a seek the new first frame is not decodedTo, and leftovers from
        // the old place are dropped.
        d.pendingFirst = first;
    }
    // The cast to 16 bits comes before the widening, or the sign of a negative left sample would
    // overwrite the right one. Left -1 and right 1 give 0x0001FFFF.
    for (uint32_t i = 0; i < header.blocksize; ++i)
        d.pending.push_back(static_cast<uint16_t>(buffer[0][i]) |
                            static_cast<uint32_t>(static_cast<uint16_t>(buffer[1][i])) << 16);
    d.decodedTo = first + header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void takeMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client) {
    Decoder& d = *static_cast<Decoder*>(client);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    d.haveInfo = true;
    d.sampleRate = info.sample_rate;
    d.channels = info.channels;
    d.bits = info.bits_per_sample;
    d.totalFrames = info.total_samples;
    for (uint8_t byte : info.md5sum)
        d.hasSignature |= byte != 0;
}

// Returns nothing to libFLAC and so cannot stop it; the fault waits for the method that made the
// call.
void takeError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client) {
    Decoder& d = *static_cast<Decoder*>(client);
    // A frame cut off by the end of the file loses the sync too.
    const bool atFileEnd = d.file.position() >= d.file.size();
    d.noteFault(atFileEnd ? DecodedRun::endedEarly(d.totalFrames) : errorStatusText(status),
                d.decodedTo);
}

} // namespace

FlacPcmReader::FlacPcmReader(std::string path, uint64_t firstFrame, uint64_t frameCount)
    : DecodedRun(std::move(path), firstFrame, frameCount) {}

// Defaulted here and not in the header, because unique_ptr needs the complete Decoder to delete
// it.
FlacPcmReader::~FlacPcmReader() = default;

bool FlacPcmReader::start() {
    decoder_ = std::make_unique<Decoder>();
    Decoder& d = *decoder_;
    // Room for the largest block is taken before the first callback can run.
    d.pending.reserve(kMaxBlockFrames);
    if (!d.file.open(path()))
        return failWith(d.file.error());
    d.flac = FLAC__stream_decoder_new();
    if (d.flac == nullptr)
        return failWith("there is not enough memory to decode " + path());
    // The signature covers the whole stream: a run from a later frame would
    // never match it (one from the start that ends early is not checked).
    FLAC__stream_decoder_set_md5_checking(d.flac, firstFrame() == 0);
    // The order counts: the signature check can only be switched before initialisation, and the
    // stream values used below are filled in by takeMetadata during the metadata pass.
    if (FLAC__stream_decoder_init_stream(d.flac, readBytes, seekBytes, tellBytes, fileLength, atEnd,
                                         takeFrame, takeMetadata, takeError,
                                         &d) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
        !FLAC__stream_decoder_process_until_end_of_metadata(d.flac) || !d.haveInfo)
        return failWith(path() + " cannot be read as FLAC" + (d.faulted ? ": " + d.fault : ""));
    if (d.channels != kCdChannels || d.bits != 16 || d.sampleRate != kCdSampleRate)
        return failWith(path() + " is not 16-bit stereo at 44100 Hz");
    if (!fitsIn(d.totalFrames))
        return false;
    // The seek already decodes: libFLAC hands takeFrame the target block from the sought frame on.
    // With blocks of 4096, a run from 10000 falls in the block 8192 to 12287, and 2288 frames are
    // pending before decode is first called.
    if (firstFrame() > 0 && !FLAC__stream_decoder_seek_absolute(d.flac, firstFrame()))
        return fail(d.faulted ? d.fault : "the file cannot be searched for it", firstFrame());
    // An error can be reported although the calls above succeeded, so this is asked even when no
    // seek was made.
    if (d.faulted)
        return fail(d.fault, d.faultAt);
    return true;
}

// One more frame into the pending ones.
bool FlacPcmReader::decodeMore() {
    Decoder& d = *decoder_;
    // One call may succeed without giving a frame, which is why decode calls this in a loop.
    const bool decoded = FLAC__stream_decoder_process_single(d.flac) != 0;
    if (d.faulted)
        return fail(d.fault, d.faultAt);
    if (!decoded)
        return fail(FLAC__StreamDecoderStateString[FLAC__stream_decoder_get_state(d.flac)],
                    d.decodedTo);
    // Without this, decode would loop for ever at the end of a file that is shorter than the run.
    if (d.pendingAt == d.pending.size() &&
        FLAC__stream_decoder_get_state(d.flac) == FLAC__STREAM_DECODER_END_OF_STREAM)
        return fail(endedEarly(d.totalFrames), d.decodedTo);
    return true;
}

// Gives what is pending, up to `wanted`, and does not wait to fill the whole request: with 96
// frames pending and 1000 wanted, `got` is 96.
bool FlacPcmReader::decode(uint32_t* frames, size_t wanted, size_t& got) {
    Decoder& d = *decoder_;
    while (d.pendingAt == d.pending.size())
        if (!decodeMore())
            return false;
    // Catches a gap or a wrong landing after a seek, which would otherwise pass as audio from the
    // wrong place.
    if (d.pendingFirst + d.pendingAt != position())
        return fail("libFLAC gave frames from " + std::to_string(d.pendingFirst + d.pendingAt) +
                        " on",
                    position());
    got = d.pending.size() - d.pendingAt;
    if (got > wanted)
        got = wanted;
    std::memcpy(frames, d.pending.data() + d.pendingAt, got * sizeof(uint32_t));
    d.pendingAt += got;
    return true;
}

// A whole file's signature, checked against all of its audio.
bool FlacPcmReader::finish(bool& signatureChecked) {
    Decoder& d = *decoder_;
    // Success without a check: signatureChecked is left as it was, so the caller can tell the two
    // apart.
    if (!wholeFile(d.totalFrames) || !d.hasSignature)
        return true;
    // The run may have all its frames before libFLAC has met the end of the stream. Decoding goes
    // on to that end so that the sum covers everything the file holds.
    while (FLAC__stream_decoder_get_state(d.flac) != FLAC__STREAM_DECODER_END_OF_STREAM) {
        if (!FLAC__stream_decoder_process_single(d.flac) || d.faulted)
            return fail(d.faulted ? d.fault : "its end cannot be decoded", d.decodedTo);
        // A frame past the count in STREAMINFO moves decodedTo beyond the run's end.
        if (d.decodedTo > endFrame())
            return fail("the file holds more audio than it says", endFrame());
    }
    // libFLAC compares the MD5 sums in this call and returns false when they differ. It drops the
    // check after a seek, which start does not make for a run from frame 0.
    if (!FLAC__stream_decoder_finish(d.flac))
        return fail(signatureMismatch(), endFrame());
    signatureChecked = true;
    return true;
}
