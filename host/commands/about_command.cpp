// vantrel-host about: the plug-in's About dialog, as Movrane opens it.
#include "commands/commands.h"

#include "console/console_messages.h"

#include <string>

// Arguments are refused before the plug-in is started, so a mistyped command never opens a dialog.
int runAboutCommand(PlugInLibrary& plugIn, const Args& args) {
    if (!args.empty())
        return usageError("about takes no arguments");
    const Outcome started = startPlugIn(plugIn);
    if (!started.ok)
        return exitAfter(started);
    const int32_t result = plugIn.exports().displayAboutDlg(nullptr, 0);
    // OK and Cancel both count as a dialog that was shown and closed; any other result ends the
    // command with kExitFailed.
    if (result != IDOK && result != IDCANCEL) {
        printError("the About dialog could not be shown (result " + std::to_string(result) +
                   "); is there a display?");
        return kExitFailed;
    }
    return kExitOk;
}
