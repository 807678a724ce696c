// Ctrl+C and Ctrl+Break while a file is being written: noted rather than
// fatal, so that the file in progress is closed and its temporary removed
// before the program ends. Closing the console, logging off and shutting down
// end the process once the handler returns: the handler notes the interrupt
// too, waits a moment for the file in progress to be closed and its
// temporary removed, and removes what is still there.
// A worker process (worker_link.h) counts as interrupted, too, once its parent
// asks it to stop or has gone. Once interrupted, a process stays so: a worker
// so stopped takes no further task.
#pragma once

void watchForInterrupt();
bool interrupted();
