/*
 * Builds the phrase from bit depth, channel layout and sample rate; one and two channels get a
 * word, other counts a number.
 */
#include "core/audio_shape.h"

std::string describeAudioShape(uint32_t bitsPerSample, uint32_t channels, uint32_t sampleRate,
                               bool floatingPoint) {
    const std::string layout = channels == 1   ? "mono"
                               : channels == 2 ? "stereo"
                                               : std::to_string(channels) + "-channel";
    return std::to_string(bitsPerSample) + "-bit " + (floatingPoint ? "floating-point " : "") +
           layout + " at " + std::to_string(sampleRate) + " Hz";
}
