// The one place that names the calling convention shared by the plug-in's
// exports and the encoder library's entry points: the C default (cdecl).
#pragma once

#define VANTREL_CALL __cdecl
