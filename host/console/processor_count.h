// How many processors this process may run on: those of its affinity mask
// (a job object or `start /affinity` may allow fewer than the machine has).
#pragma once

int processorsAvailable();
