// vantrel-host settings / about: the plug-in's two dialogs, as Movrane opens them.
#include "commands.h"

#include "console_messages.h"
#include "settings_key.h"

#include <cstdio>

// A result of 1 from the dialog is the one case reported as saved. Any other result gets the
// second message and still exits with kExitOk, so a script cannot tell saved from cancelled by the
// exit code.
int runSettingsCommand(PlugInLibrary& plugIn, const Args& args) {
    if (!args.empty())
        return usageError("settings takes no arguments (use 'config' to set values directly)");
    // The key object must outlive the dialog call below, which is handed its raw handle.
    HostSettingsKey key;
    if (!startPlugIn(plugIn, key))
        return kExitFailed;
    if (plugIn.exports().displayAdvancedConfigDlg(nullptr, 0, 0, key.get()) == 1)
        printOut("Settings saved under %s.\n", key.displayName().c_str());
    else
        printOut("Nothing saved: the dialog was cancelled or could not be shown.\n");
    return kExitOk;
}

int runAboutCommand(PlugInLibrary& plugIn, const Args& args) {
    if (!args.empty())
        return usageError("about takes no arguments");
    if (!startPlugIn(plugIn))
        return kExitFailed;
    const int32_t result = plugIn.exports().displayAboutDlg(nullptr, 0);
    // Closing the box either way means it was shown; any other result counts as a failure.
    if (result != IDOK && result != IDCANCEL) {
        printError("the About dialog could not be shown (result " + std::to_string(result) +
                   "); is there a display?");
        return kExitFailed;
    }
    return kExitOk;
}
