// The close: final chunk, flush, release of the encoder stream, the tag and
// the file (the buffers go with the stream). Every step runs whatever failed
// before it.
#include "stream/encoder_stream.h"

#include "id3v1_tag.h"
#include "base/module_state.h"

ResultCode EncoderStream::close() {
    const EncoderEntryPoints& api = encoderApi();

    uint32_t bytesWritten = 0;
    int32_t encodeStatus = api.beEncodeChunk(encoder.handle(), samplesHeld, pcmBuffer.get(),
                                             mp3Buffer.get(), &bytesWritten);
    int32_t flushStatus = 0;
    if (encodeStatus == kEncoderOk) {
        if (!appendEncoderOutput(bytesWritten))
            encodeStatus = WriteError;
        bytesWritten = 0;
        flushStatus = api.beDeinitStream(encoder.handle(), mp3Buffer.get(), &bytesWritten);
        if (flushStatus == kEncoderOk && !appendEncoderOutput(bytesWritten))
            flushStatus = WriteError;
    }

    const int32_t releaseStatus = encoder.release();

    const Id3v1Tag tag = buildId3v1Tag(title, artist, album, genre);
    const bool tagWritten = std::fwrite(&tag, 1, sizeof tag, outputFile.get()) == sizeof tag;
    const int32_t tagStatus = tagWritten ? flushStatus : WriteError;

    // Buffered output reaches the disk only now: on a full disk this is where
    // the tag and the last frames are lost, so it counts like a failed write.
    const bool fileStatusOk = outputFile.close();

    if (encodeStatus != 0 || tagStatus != 0 || releaseStatus != 0 || !fileStatusOk)
        return WriteError;
    return Ok;
}
