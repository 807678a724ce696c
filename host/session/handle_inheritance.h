// Which handles a worker inherits. A process started with handle inheritance
// gets every handle of its parent that is marked inheritable, and XP has no
// way to name the handles for one CreateProcess (the attribute list for that
// came with Vista). So before its first worker starts, the parent takes the
// mark off every handle it holds: its standard handles, and whatever it
// inherited itself from the program that started it (a shell's pipe, a test
// runner's log). Only the handles made inheritable for the workers after
// that reach them; a worker then holds nothing of its caller's, and a reader
// of the caller's output sees its end when the parent ends.
#pragma once

void stopInheritingHandles();
