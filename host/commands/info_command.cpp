/*
 * Prints what the plug-in says of itself, the formats it offers and which encoder library is in
 * use. The support word is read before the plug-in is started; its record and the formats come
 * after, and a refusal there ends the command as failed. The encoder library comes last and cannot
 * fail the command: a library that is not found is just a line of output.
 */
#include "commands/commands.h"

#include "console/console_messages.h"
#include "platform/unicode_text.h"
#include "session/loaded_encoder.h"

#include <algorithm>
#include <cstdio>

namespace {

// A NUL-terminated ANSI field of the plug-in's records, in UTF-8.
template <size_t Size> std::string fieldText(const char (&field)[Size]) {
    // The search ends at the field's last byte if no NUL comes before it, so a completely filled
    // field is taken whole and nothing behind it is read.
    return ansiToUtf8(std::string(field, std::find(field, field + Size, '\0')));
}

// Names the BLADEENC.DLL that the plug-in loaded, so that a user sees when
// Windows found another program's copy before ours.
void printEncoderLibrary() {
    LoadedEncoderLibrary library;
    if (!findLoadedEncoderLibrary(library)) {
        printOut("Encoder:      no BLADEENC.DLL is loaded\n");
        return;
    }
    printOut("Encoder:      %s\n", utf8Of(library.path).c_str());
    const EncoderVersion& version = library.version;
    // The version record is printed only when the library has the entry that supplies it; the
    // build lines below do not depend on it.
    if (library.hasVersionEntry)
        printOut("  beVersion:  %u.%u, engine %u.%u, %04u-%02u-%02u, %s\n", version.dllMajorVersion,
                 version.dllMinorVersion, version.engineMajorVersion, version.engineMinorVersion,
                 version.releaseYear, version.releaseMonth, version.releaseDay,
                 fieldText(version.homepage).c_str());
    // Returns before the note on search order, which matters only when another build was loaded.
    if (library.isVantrelBuild) {
        printOut("  build:      Vantrel's own, version %s\n", library.fileVersion.c_str());
        return;
    }
    // The joined text is a temporary that lives until the printOut call is over, so the pointer
    // from c_str stays valid for the printing.
    printOut("  build:      not Vantrel's (%s)\n",
             library.fileVersion.empty() ? "no version resource"
                                         : ("file version " + library.fileVersion).c_str());
    printOut("  note:       Windows found this library before Vantrel's BLADEENC.DLL: it looks\n"
             "              in the program's folder, the system folders, then PATH\n");
}

} // namespace

int runInfoCommand(PlugInLibrary& plugIn) {
    const PlugInExports& api = plugIn.exports();
    printOut("Support word: 0x%08lX\n", static_cast<unsigned long>(api.getPlugInSupportInfo()));
    const Outcome started = startPlugIn(plugIn);
    if (!started.ok)
        return exitAfter(started);
    PlugInInfo info{};
    // Only an answer of 1 counts as success, here and for each format.
    if (api.getPlugInInfo(0, &info) != 1) {
        printError("the plug-in refused MVR_GetPlugInInfo");
        return kExitFailed;
    }
    printOut("Plug-in:      %s\n", fieldText(info.displayName).c_str());
    printOut("File type:    %s\n", fieldText(info.fileTypeName).c_str());
    printOut("Formats:      %ld\n", static_cast<long>(info.formatCount));
    // The index printed on each line is the number that --format takes, counted from 0. The first
    // refused format ends the list.
    for (int32_t index = 0; index < info.formatCount; ++index) {
        FormatInfo format{};
        if (api.getFormatInfo(0, index, &format) != 1) {
            printError("the plug-in refused format " + std::to_string(index));
            return kExitFailed;
        }
        printOut("  %2ld  %-24s .%s  %6ld bytes/s\n", static_cast<long>(index),
                 fieldText(format.description).c_str(), fieldText(format.extension).c_str(),
                 static_cast<long>(format.bytesPerSecond));
    }
    // Asked after startPlugIn has succeeded, since it reports on a library that is already loaded.
    printEncoderLibrary();
    return kExitOk;
}
