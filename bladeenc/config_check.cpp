#include "config_check.h"

#include "library_limits.h"

namespace {

// MPEG-1 Layer III at 44100 Hz, free format excluded. LAME would round any
// other value to one of these without a word, so it never sees one.
constexpr uint16_t kMpeg1Layer3Bitrates[] = {32,  40,  48,  56,  64,  80,  96,
                                             112, 128, 160, 192, 224, 256, 320};

bool isMpeg1Layer3Bitrate(uint16_t bitrate) {
    for (const uint16_t supported : kMpeg1Layer3Bitrates) {
        if (bitrate == supported)
            return true;
    }
    return false;
}

bool isSupportedMode(uint8_t mode) {
    // Dual channel (1) has no coding of its own in LAME.
    return mode == kModeJointStereo || mode == kModeTwoChannelStereo || mode == kModeMono;
}

bool isFlag(uint32_t value) {
    return value == 0 || value == 1;
}

} // namespace

int32_t checkEncoderConfig(const EncoderConfig& config) {
    if (config.configKind != kConfigKindMp3 || config.sampleRate != kSupportedSampleRate)
        return kEncoderInvalidFormat;
    if (!isSupportedMode(config.mode) || !isMpeg1Layer3Bitrate(config.bitrate))
        return kEncoderInvalidFormatParameters;
    if (!isFlag(config.privateBit) || !isFlag(config.crcEnabled) || !isFlag(config.copyrightBit) ||
        !isFlag(config.originalBit))
        return kEncoderInvalidFormatParameters;
    return kEncoderOk;
}

int channelCount(const EncoderConfig& config) {
    return config.mode == kModeMono ? 1 : 2;
}
