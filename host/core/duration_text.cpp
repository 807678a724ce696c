/*
 * Turns CD frame counts into minutes, seconds and hundredths for messages, all in integer
 * arithmetic.
 */
#include "core/duration_text.h"

#include "cd_audio.h"

#include <cstdio>

std::string formatDuration(uint64_t frames) {
    // Rounds down: 3307499 frames make 7499 centiseconds, shown as 1:14.99.
    const uint64_t centiseconds = frames * 100 / kCdSampleRate;
    char text[32];
    std::snprintf(text, sizeof text, "%lu:%02lu.%02lu",
                  static_cast<unsigned long>(centiseconds / 6000),
                  static_cast<unsigned long>(centiseconds / 100 % 60),
                  static_cast<unsigned long>(centiseconds % 100));
    return text;
}

std::string samplePosition(uint64_t frame) {
    return "sample " + std::to_string(frame) + " (" + formatDuration(frame) + ")";
}
