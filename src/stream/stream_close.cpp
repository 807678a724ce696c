// The close: final chunk, flush, release of the encoder stream, the tag, the
// file and the buffers. Every step runs whatever failed before it.
#include "stream/encoder_stream.h"

#include "id3v1_tag.h"
#include "base/module_state.h"

ResultCode EncoderStream::close() {
    const EncoderEntryPoints& api = encoderApi();

    uint32_t bytesWritten = 0;
    int32_t encodeStatus =
        api.beEncodeChunk(encoderHandle, samplesHeld, pcmBuffer, mp3Buffer, &bytesWritten);
    int32_t flushStatus = 0;
    if (encodeStatus == kEncoderOk) {
        if (!appendEncoderOutput(bytesWritten))
            encodeStatus = WriteError;
        bytesWritten = 0;
        flushStatus = api.beDeinitStream(encoderHandle, mp3Buffer, &bytesWritten);
        if (flushStatus == kEncoderOk && !appendEncoderOutput(bytesWritten))
            flushStatus = WriteError;
    }

    const int32_t releaseStatus = api.beCloseStream(encoderHandle);

    const Id3v1Tag tag = buildId3v1Tag(title, artist, album, genre);
    const bool tagWritten = std::fwrite(&tag, 1, sizeof tag, outputFile) == sizeof tag;
    const int32_t tagStatus = tagWritten ? flushStatus : WriteError;

    // Buffered output reaches the disk only now: on a full disk this is where
    // the tag and the last frames are lost, so it counts like a failed write.
    bool fileStatusOk = true;
    if (outputFile != nullptr) {
        fileStatusOk = std::fflush(outputFile) == 0;
        fileStatusOk = std::fclose(outputFile) == 0 && fileStatusOk;
        outputFile = nullptr;
    }

    releaseBuffers();

    if (encodeStatus != 0 || tagStatus != 0 || releaseStatus != 0 || !fileStatusOk)
        return WriteError;
    return Ok;
}
