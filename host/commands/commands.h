// The host's commands. Each takes the arguments after its name and returns an
// ExitCode; those that need the plug-in get it loaded but not yet initialised.
#pragma once

#include "session/plugin_library.h"
#include "session/settings_key.h"

#include <string>
#include <vector>

using Args = std::vector<std::string>;

int runInfoCommand(PlugInLibrary& plugIn);
int runEncodeCommand(PlugInLibrary& plugIn, const Args& args);
int runRipCommand(PlugInLibrary& plugIn, const Args& args);
int runSettingsCommand(PlugInLibrary& plugIn, const Args& args);
int runAboutCommand(PlugInLibrary& plugIn, const Args& args);
int runConfigCommand(const Args& args);
int runInspectCommand(const Args& args);
int runSynthCommand(const Args& args);
int runVerifyCommand(const Args& args);
void printUsage(bool toStdout);

// MVR_InitPlugInDLL; fails with the reason (usually a missing BLADEENC.DLL).
Outcome startPlugIn(PlugInLibrary& plugIn);
// The same, and the host's settings key opened for the plug-in to read.
Outcome startPlugIn(PlugInLibrary& plugIn, HostSettingsKey& settings);
