// The benchmarks' clock: the performance counter, in seconds.
#pragma once

double secondsNow();
