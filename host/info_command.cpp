#include "commands.h"

#include "console_messages.h"

#include <cstdio>

int runInfoCommand(PlugInLibrary& plugIn) {
    const PlugInExports& api = plugIn.exports();
    std::printf("Support word: 0x%08lX\n", static_cast<unsigned long>(api.getPlugInSupportInfo()));
    if (!startPlugIn(plugIn))
        return kExitFailed;
    PlugInInfo info{};
    if (api.getPlugInInfo(0, &info) != 1) {
        std::fprintf(stderr, "vantrel-host: the plug-in refused MVR_GetPlugInInfo\n");
        return 1;
    }
    std::printf("Plug-in:      %.128s\n", info.displayName);
    std::printf("File type:    %.32s\n", info.fileTypeName);
    std::printf("Formats:      %ld\n", static_cast<long>(info.formatCount));
    for (int32_t index = 0; index < info.formatCount; ++index) {
        FormatInfo format{};
        if (api.getFormatInfo(0, index, &format) != 1) {
            std::fprintf(stderr, "vantrel-host: the plug-in refused format %ld\n",
                         static_cast<long>(index));
            return 1;
        }
        std::printf("  %2ld  %-24.128s .%.4s  %6ld bytes/s\n", static_cast<long>(index),
                    format.description, format.extension, static_cast<long>(format.bytesPerSecond));
    }
    return 0;
}
