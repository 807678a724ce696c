/*
 * Asks the plug-in to describe itself and prints the answers as a table. The support word is
 * fetched before startPlugIn, so it appears even when starting fails. Name, file type and format
 * count need a successful start, and the count then bounds the loop that asks for one format after
 * another. A refusal ends the command, with the lines printed so far left standing.
 */
#include "commands.h"

#include "console_messages.h"

#include "unicode_text.h"

#include <algorithm>
#include <cstdio>

namespace {

// A NUL-terminated ANSI field of the plug-in's records, in UTF-8.
template <size_t Size> std::string fieldText(const char (&field)[Size]) {
    // A field without a NUL is taken at its full Size, because find then returns the end.
    return ansiToUtf8(std::string(field, std::find(field, field + Size, '\0')));
}

} // namespace

int runInfoCommand(PlugInLibrary& plugIn) {
    const PlugInExports& api = plugIn.exports();
    printOut("Support word: 0x%08lX\n", static_cast<unsigned long>(api.getPlugInSupportInfo()));
    if (!startPlugIn(plugIn))
        return kExitFailed;
    PlugInInfo info{};
    if (api.getPlugInInfo(0, &info) != 1) {
        printTo(stderr, "vantrel-host: the plug-in refused MVR_GetPlugInInfo\n");
        return 1;
    }
    printOut("Plug-in:      %s\n", fieldText(info.displayName).c_str());
    printOut("File type:    %s\n", fieldText(info.fileTypeName).c_str());
    printOut("Formats:      %ld\n", static_cast<long>(info.formatCount));
    for (int32_t index = 0; index < info.formatCount; ++index) {
        FormatInfo format{};
        if (api.getFormatInfo(0, index, &format) != 1) {
            printTo(stderr, "vantrel-host: the plug-in refused format %ld\n",
                    static_cast<long>(index));
            return 1;
        }
        printOut("  %2ld  %-24s .%s  %6ld bytes/s\n", static_cast<long>(index),
                 fieldText(format.description).c_str(), fieldText(format.extension).c_str(),
                 static_cast<long>(format.bytesPerSecond));
    }
    return 0;
}
