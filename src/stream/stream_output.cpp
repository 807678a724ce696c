/*
 * Writes encoded bytes from mp3Buffer to the file; a short write is failure.
 */
#include "stream/encoder_stream.h"

bool EncoderStream::appendEncoderOutput(uint32_t byteCount) {
    if (byteCount == 0)
        return true;
    return std::fwrite(mp3Buffer.get(), 1, byteCount, outputFile.get()) == byteCount;
}
