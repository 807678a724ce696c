// Ctrl+C and Ctrl+Break while a file is being written: noted rather than
// fatal, so that the file in progress is closed and its temporary removed
// before the program ends.
#pragma once

void watchForInterrupt();
bool interrupted();
