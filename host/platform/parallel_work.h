// Independent pieces of work spread over a few threads: the files a finished
// rip reads back and tags, each on its own, which one thread alone would
// leave to wait on each other while the other processors sit idle.
#pragma once

#include <cstddef>
#include <functional>

// Calls work(i) once for every i below `count`, on at most `threads` threads
// (the calling thread among them), and returns once every call has
// returned. `work` must be safe to run for different i at the same time. A
// thread that cannot be started only means fewer threads.
void forEachInParallel(size_t count, int threads, const std::function<void(size_t)>& work);
