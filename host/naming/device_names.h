// The names Windows opens as devices rather than as files (NUL, CON, COM1,
// ...): one list, from which the file names made from titles, the check of
// every output and the message that refuses one are all derived. No Windows
// calls.
#pragma once

#include <string>

// A name Windows opens as a device, whatever follows it: an extension
// ("nul.mp3", "Com1.tar.gz"), trailing blanks or dots ("con .txt", "NUL."),
// a colon ("NUL:"). Case does not matter; the digit of COM and LPT may be a
// superscript ("COM\xC2\xB9", in UTF-8).
bool isDeviceName(const std::string& name);

// The same for a whole path: its last part in any folder ("out\\lpt9.mp3"),
// after a drive ("c:con"), or a path in the device namespace that names no
// drive ("\\\\.\\NUL", "\\\\?\\COM1").
bool pathNamesDevice(const std::string& path);

// The list for a message: "CON, PRN, AUX, NUL, ... with any extension".
std::string deviceNamesText();
