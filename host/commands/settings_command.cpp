// vantrel-host settings: the plug-in's settings dialog, as Movrane opens it.
#include "commands/commands.h"

#include "console/console_messages.h"
#include "session/settings_key.h"

int runSettingsCommand(PlugInLibrary& plugIn, const Args& args) {
    if (!args.empty())
        return usageError("settings takes no arguments (use 'config' to set values directly)");
    // Declared at function level so that it outlives the dialog, which is handed key.get().
    HostSettingsKey key;
    const Outcome started = startPlugIn(plugIn, key);
    if (!started.ok)
        return exitAfter(started);
    // Only a return of 1 counts as saved. A cancelled dialog and one that could not be shown look
    // alike here, so both end in kExitOk.
    if (plugIn.exports().displayAdvancedConfigDlg(nullptr, 0, 0, key.get()) == 1)
        printOut("Settings saved under %s.\n", key.displayName().c_str());
    else
        printOut("Nothing saved: the dialog was cancelled or could not be shown.\n");
    return kExitOk;
}
