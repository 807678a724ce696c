// The ten entry points the host calls: each tests its guards, in order, and
// hands the call to the code that does the work.
#include "base/encoder_library_loader.h"
#include "base/format_catalogue.h"
#include "plugin/exports.h"
#include "plugin/host_interface.h"
#include "base/module_state.h"
#include "base/plugin_message.h"
#include "plugin/result_code.h"
#include "stream/encoder_stream.h"
#include "dialogs/dialogs.h"

#include <type_traits>

namespace {

// The module holds one plug-in; its number is tested as a signed range.
bool plugInNumberValid(int32_t plugInNumber) {
    return plugInNumber >= 0 && plugInNumber < 1;
}

// The library test makes a successful MVR_InitPlugInDLL a precondition of the four exports that
// use this guard.
bool queryAllowed(int32_t plugInNumber) {
    return encoderLibraryLoaded() && plugInNumberValid(plugInNumber);
}

} // namespace

extern "C" {

int32_t VANTREL_CALL MVR_GetPlugInSupportInfo() {
    return kPlugInSupportWord;
}

// Each success adds one to the load count and needs its own MVR_ClosePlugInDLL: after two of them,
// the first close leaves the library loaded.
int32_t VANTREL_CALL MVR_InitPlugInDLL() {
    return acquireEncoderLibrary();
}

int32_t VANTREL_CALL MVR_ClosePlugInDLL() {
    return releaseEncoderLibrary();
}

int32_t VANTREL_CALL MVR_GetPlugInInfo(int32_t plugInNumber, PlugInInfo* info) {
    if (!queryAllowed(plugInNumber))
        return 0;
    return fillPlugInInfo(info);
}

int32_t VANTREL_CALL MVR_DisplayAboutDlg(HWND parentWindow, int32_t plugInNumber) {
    if (!queryAllowed(plugInNumber))
        return 0;
    // The dialog calls beVersion through the bound entry points, which are null while no library
    // is loaded.
    return runAboutDialog(parentWindow);
}

int32_t VANTREL_CALL MVR_GetFormatInfo(int32_t plugInNumber, int32_t formatIndex,
                                       FormatInfo* info) {
    if (!queryAllowed(plugInNumber))
        return 0;
    // An index outside 0..27 also yields 0, so the host cannot tell it from a refused guard.
    return fillFormatInfo(formatIndex, info);
}

int32_t VANTREL_CALL MVR_DisplayAdvancedConfigDlg(HWND parentWindow, int32_t plugInNumber,
                                                  int32_t /*unused*/, HKEY settingsKey) {
    if (!queryAllowed(plugInNumber))
        return 0;
    // Cancel gives 0 as well, just like a refusal.
    return runAdvancedConfigDialog(parentWindow, settingsKey);
}

int32_t VANTREL_CALL MVR_InitStream(const char* outputFileName, int32_t plugInNumber,
                                    int32_t formatIndex, HKEY settingsKey,
                                    const TrackTagInfo* tagInfo, StreamHandle* streamSlot) {
    // Here 0 means success, so a refusal must be the nonzero Failed, unlike the 0 of the queries
    // above.
    if (!plugInNumberValid(plugInNumber) || !encoderLibraryLoaded())
        return Failed;
    return createStream(outputFileName, formatIndex, settingsKey, tagInfo, streamSlot);
}

int32_t VANTREL_CALL MVR_WriteBuffer(StreamHandle* streamSlot, int32_t frameCount,
                                     const uint32_t* frames) {
    // streamSlot is followed before any test and must not be null; only the handle stored in it
    // may be.
    EncoderStream* stream = streamBehind(*streamSlot);
    if (stream == nullptr) {
        showPlugInMessage("Illegal Stream Handle");
        return Failed;
    }
    // This reads the first 32 bits behind the handle, so the stream must still be alive.
    if (stream->plugInNumber != 0) {
        showPlugInMessage("Invalid PlugIn Number");
        return WriteError;
    }
    return stream->writeFrames(frameCount, frames);
}

int32_t VANTREL_CALL MVR_CloseStream(StreamHandle* streamSlot) {
    EncoderStream* stream = streamBehind(*streamSlot);
    // The null test has to come first, since it keeps the second operand from reading through a
    // null handle. Both refusals are silent and return Failed, where MVR_WriteBuffer shows a
    // message and answers a foreign number with WriteError.
    if (stream == nullptr || stream->plugInNumber != 0)
        return Failed;
    return destroyStream(streamSlot);
}

} // extern "C"

// Each export has exactly the signature the host interface gives it.
#define VANTREL_CHECK_EXPORT_TYPE(name, Fn, member)                                                \
    static_assert(std::is_same<decltype(&name), Fn>::value, #name " has the interface's type");
// Expands to one static_assert per list entry, so a signature that drifts from the interface stops
// the build.
VANTREL_PLUGIN_EXPORTS(VANTREL_CHECK_EXPORT_TYPE)
#undef VANTREL_CHECK_EXPORT_TYPE
