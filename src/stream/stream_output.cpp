#include "stream/encoder_stream.h"

bool EncoderStream::appendEncoderOutput(uint32_t byteCount) {
    if (byteCount == 0)
        return true;
    return std::fwrite(mp3Buffer, 1, byteCount, outputFile) == byteCount;
}
