#pragma once

#include "plugin_library.h"

// vantrel-host info: the support word, the plug-in's name and file type and its
// formats with their data rates, as the plug-in describes them.
int runInfoCommand(PlugInLibrary& plugIn);
