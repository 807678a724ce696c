// Stream set-up and teardown: acquires, in order, the encoder stream, the two
// buffers and the output file. On any failure the stream is destroyed and
// the owners release exactly what was acquired.
#include "stream/encoder_stream.h"

#include "base/format_catalogue.h"
#include "base/module_state.h"
#include "plugin/settings.h"

#include <cstring>
#include <new>

namespace {

// The host's texts are NUL-terminated within their 260 bytes; the copy is
// terminated all the same, so a record that breaks the rule cannot make the
// tag code read past the field.
template <size_t N> void copyTagText(char (&field)[N], const char (&source)[N]) {
    std::memcpy(field, source, N - 1);
    field[N - 1] = '\0';
}

uint32_t settingFlag(HKEY settingsKey, const char* name) {
    return readSetting(settingsKey, name) != 0 ? 1 : 0;
}

// The intake can take neither an empty chunk nor half a stereo frame.
bool chunkSizeUsable(uint32_t chunkSamples, bool stereo) {
    return chunkSamples > 0 && !(stereo && chunkSamples % 2 != 0);
}

// Twice chunkSamples bytes wraps around on 32 bits for a large enough count:
// refuse that count rather than get a short buffer.
int16_t* allocateSamples(uint32_t count) {
    if (count > SIZE_MAX / sizeof(int16_t))
        return nullptr;
    return new (std::nothrow) int16_t[count];
}

} // namespace

EncoderStream::EncoderStream(int32_t index)
    : plugInNumber(0), formatIndex(index), samplesHeld(0), chunkSamples(0), config{},
      tagRecordSize(0), title{}, album{}, artist{}, genre{} {}

ResultCode EncoderStream::init(const char* outputFileName, const TrackTagInfo* tagInfo,
                               HKEY settingsKey) {
    // The host is not to pass such an index; refusing it here keeps the
    // bitrate lookup inside its table and leaves library and file untouched.
    if (!formatIndexValid(formatIndex))
        return Failed;

    tagRecordSize = tagInfo->recordSize;
    copyTagText(title, tagInfo->title);
    copyTagText(album, tagInfo->album);
    copyTagText(artist, tagInfo->artist);
    if (tagRecordSize != kTrackTagInfoSizeWithoutGenre)
        copyTagText(genre, tagInfo->genre);
    else
        genre[0] = '\0';

    const bool stereo = formatIsStereo(formatIndex);
    config.configKind = kConfigKindMp3;
    config.sampleRate = 44100;
    if (stereo)
        config.mode = readSetting(settingsKey, SettingName::StereoMode) != 0 ? kModeTwoChannelStereo
                                                                             : kModeJointStereo;
    else
        config.mode = kModeMono;
    config.bitrate = formatBitrate(formatIndex);
    config.copyrightBit = settingFlag(settingsKey, SettingName::Copyright);
    config.crcEnabled = settingFlag(settingsKey, SettingName::Crc);
    config.originalBit = settingFlag(settingsKey, SettingName::Original);
    config.privateBit = settingFlag(settingsKey, SettingName::Private);

    chunkSamples = 0;
    uint32_t outputSize = 0;
    const int32_t initResult =
        encoderApi().beInitStream(&config, &chunkSamples, &outputSize, encoder.slot());
    if (initResult == kEncoderInvalidFormat || initResult == kEncoderInvalidFormatParameters)
        return BadFormat;
    if (initResult != kEncoderOk)
        return Failed;
    encoder.adopt();

    if (!chunkSizeUsable(chunkSamples, stereo))
        return Failed;
    pcmBuffer.reset(allocateSamples(chunkSamples));
    if (pcmBuffer == nullptr)
        return Failed;
    mp3Buffer.reset(new (std::nothrow) uint8_t[outputSize]);
    if (mp3Buffer == nullptr)
        return Failed;

    // Last, so that a refused format never creates or empties a file.
    if (!outputFile.open(outputFileName))
        return FileError;
    return Ok;
}

ResultCode createStream(const char* outputFileName, int32_t formatIndex, HKEY settingsKey,
                        const TrackTagInfo* tagInfo, StreamHandle* streamSlot) {
    EncoderStream* stream = new (std::nothrow) EncoderStream(formatIndex);
    if (stream == nullptr)
        return Failed;
    const ResultCode result = stream->init(outputFileName, tagInfo, settingsKey);
    if (result != Ok) {
        delete stream;
        return result;
    }
    *streamSlot = handleOf(stream);
    return Ok;
}

ResultCode destroyStream(StreamHandle* streamSlot) {
    EncoderStream* stream = streamBehind(*streamSlot);
    const ResultCode result = stream->close();
    delete stream;
    return result;
}
