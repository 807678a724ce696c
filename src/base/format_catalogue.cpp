/*
 * Fills the records that describe the plug-in and its formats, taking the texts from the module's
 * string resources, so the instance handle must already be recorded in the module state.
 */
#include "base/format_catalogue.h"

#include "base/module_state.h"
#include "resource_ids.h"

namespace {

constexpr const char kStereoWord[] = "Stereo";
constexpr const char kMonoWord[] = "Mono";
constexpr const char kExtension[] = "MP3";

// Three letters and the NUL make 4 bytes, so the unbounded lstrcpyA below ends exactly at the
// field's edge.
static_assert(sizeof(kExtension) == sizeof(FormatInfo::extension), "extension fills its field");

} // namespace

int32_t fillPlugInInfo(PlugInInfo* info) {
    const HINSTANCE module = moduleState().instanceHandle;
    info->leadingWord = 1;
    info->formatCount = kFormatCount;
    LoadStringA(module, IDS_DISPLAY_NAME, info->displayName, sizeof info->displayName);
    LoadStringA(module, IDS_FILE_TYPE_NAME, info->fileTypeName, sizeof info->fileTypeName);
    info->trailingWord = 1;
    return 1;
}

int32_t fillFormatInfo(int32_t formatIndex, FormatInfo* info) {
    if (!formatIndexValid(formatIndex))
        return 0;
    const int bitrate = formatBitrate(formatIndex);
    const char* modeWord = formatIsStereo(formatIndex) ? kStereoWord : kMonoWord;

    char formatText[128] = "";
    LoadStringA(moduleState().instanceHandle, IDS_FORMAT_DESCRIPTION, formatText,
                sizeof formatText);
    // wsprintfA writes at most 1024 characters and the NUL; the field keeps
    // 127 of them whatever the resource's pattern makes.
    char description[1025];
    // The resource text is the pattern: it must take the bitrate as an int first, then the mode
    // word as a string.
    wsprintfA(description, formatText, bitrate, modeWord);
    lstrcpynA(info->description, description, sizeof info->description);
    lstrcpyA(info->extension, kExtension);
    // Index 17 gives BitrateTable[8] = 128, mono, and 128 * 128 = 16384.
    info->bytesPerSecond = bitrate * kBytesPerSecondPerKbps;
    return 1;
}
