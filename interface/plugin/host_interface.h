// The plug-in's side of the host interface: the records the host passes and
// the ten exports' signatures (their names: exports.h). Hosts (our own
// vantrel-host, the tests and the benchmarks) include this to call
// Vantrel.dll exactly as Movrane does.
#pragma once

#include "calling_convention.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The host keeps a stream handle in a variable of its own and passes that
// variable's address to the stream entry points. To the host the handle is
// opaque: a pointer it never follows.
struct OpaqueStream;
using StreamHandle = OpaqueStream*;

static_assert(sizeof(StreamHandle) == 4, "stream handles are 32 bits wide");

#pragma pack(push, 1)

struct PlugInInfo {
    int32_t leadingWord; // always 1
    int32_t formatCount; // 28
    char displayName[128];
    char fileTypeName[32];
    int32_t trailingWord; // always 1
};

struct FormatInfo {
    char description[128];
    char extension[4];
    int32_t bytesPerSecond;
};

// Track texts handed to MVR_InitStream; read only.
struct TrackTagInfo {
    uint32_t recordSize; // kTrackTagInfoSizeWithoutGenre: the record ends before genre
    char title[260];
    char album[260];
    char artist[260];
    char genre[260];
};

#pragma pack(pop)

static_assert(sizeof(PlugInInfo) == 172, "PlugInInfo is 172 bytes");
static_assert(offsetof(PlugInInfo, fileTypeName) == 136, "PlugInInfo.fileTypeName at 136");
static_assert(sizeof(FormatInfo) == 136, "FormatInfo is 136 bytes");
static_assert(offsetof(TrackTagInfo, artist) == 524, "TrackTagInfo.artist at 524");
static_assert(offsetof(TrackTagInfo, genre) == 784, "TrackTagInfo.genre at 784");

constexpr uint32_t kTrackTagInfoSizeWithoutGenre = 784;
constexpr uint32_t kTrackTagInfoSize = sizeof(TrackTagInfo);

constexpr int32_t kPlugInSupportWord = 0x00010001;

// The catalogue's formats come in pairs, one bitrate each: stereo at the even
// index, mono at the odd one after it. FormatInfo.bytesPerSecond counts a
// kbit as 1024 bits: the bitrate in kbit/s times this.
constexpr bool formatIsStereo(int32_t formatIndex) {
    return formatIndex % 2 == 0;
}
constexpr int32_t kBytesPerSecondPerKbps = 128;

using MvrGetPlugInSupportInfoFn = int32_t(VANTREL_CALL*)();
using MvrInitPlugInDllFn = int32_t(VANTREL_CALL*)();
using MvrClosePlugInDllFn = int32_t(VANTREL_CALL*)();
using MvrGetPlugInInfoFn = int32_t(VANTREL_CALL*)(int32_t plugInNumber, PlugInInfo* info);
using MvrDisplayAboutDlgFn = int32_t(VANTREL_CALL*)(HWND parentWindow, int32_t plugInNumber);
using MvrGetFormatInfoFn = int32_t(VANTREL_CALL*)(int32_t plugInNumber, int32_t formatIndex,
                                                  FormatInfo* info);
using MvrDisplayAdvancedConfigDlgFn = int32_t(VANTREL_CALL*)(HWND parentWindow,
                                                             int32_t plugInNumber, int32_t unused,
                                                             HKEY settingsKey);
using MvrInitStreamFn = int32_t(VANTREL_CALL*)(const char* outputFileName, int32_t plugInNumber,
                                               int32_t formatIndex, HKEY settingsKey,
                                               const TrackTagInfo* tagInfo,
                                               StreamHandle* streamSlot);
using MvrWriteBufferFn = int32_t(VANTREL_CALL*)(StreamHandle* streamSlot, int32_t frameCount,
                                                const uint32_t* frames);
using MvrCloseStreamFn = int32_t(VANTREL_CALL*)(StreamHandle* streamSlot);
