#include "commands.h"

#include "console_messages.h"
#include "loaded_encoder.h"

#include <cstdio>

namespace {

std::string ansiText(const std::wstring& text) {
    const int wide = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), wide, &ansi[0], bytes, nullptr, nullptr);
    return ansi;
}

// Names the BLADEENC.DLL that the plug-in loaded, so that a user sees when
// Windows found another program's copy before ours.
void printEncoderLibrary() {
    LoadedEncoderLibrary library;
    if (!findLoadedEncoderLibrary(library)) {
        std::printf("Encoder:      no BLADEENC.DLL is loaded\n");
        return;
    }
    std::printf("Encoder:      %s\n", ansiText(library.path).c_str());
    const EncoderVersion& version = library.version;
    if (library.hasVersionEntry)
        std::printf("  beVersion:  %u.%u, engine %u.%u, %04u-%02u-%02u, %s\n",
                    version.dllMajorVersion, version.dllMinorVersion, version.engineMajorVersion,
                    version.engineMinorVersion, version.releaseYear, version.releaseMonth,
                    version.releaseDay, version.homepage);
    if (library.isVantrelBuild) {
        std::printf("  build:      Vantrel's own, version %s\n", library.fileVersion.c_str());
        return;
    }
    std::printf("  build:      not Vantrel's (%s)\n",
                library.fileVersion.empty() ? "no version resource"
                                            : ("file version " + library.fileVersion).c_str());
    std::printf("  note:       Windows found this library before Vantrel's BLADEENC.DLL: it looks\n"
                "              in the program's folder, the system folders, then PATH\n");
}

} // namespace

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
    printEncoderLibrary();
    return 0;
}
