/*
 * Runs a callback over a range of indices on the calling thread and its helpers. They all draw
 * from one shared counter, so a thread with quick pieces takes more of them.
 */
#include "platform/parallel_work.h"

#include "platform/owned_handle.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

struct SharedWork {
    const std::function<void(size_t)>* work;
    size_t count;
    volatile LONG next = 0; // the next index to take

    void takeUntilDone() {
        for (;;) {
            // The increment returns the new value, so one less is an index that no other thread
            // gets.
            const size_t index = static_cast<size_t>(InterlockedIncrement(&next) - 1);
            if (index >= count)
                return;
            (*work)(index);
        }
    }
};

DWORD WINAPI workingThread(void* shared) {
    static_cast<SharedWork*>(shared)->takeUntilDone();
    return 0;
}

} // namespace

void forEachInParallel(size_t count, int threads, const std::function<void(size_t)>& work) {
    SharedWork shared{&work, count};
    // The caller works too: 4 threads for 3 pieces make 2 helpers.
    const size_t helpers = threads > 1 && count > 1 ? std::min<size_t>(threads, count) - 1 : 0;
    std::vector<OwnedHandle> started(helpers);
    for (OwnedHandle& thread : started)
        thread.reset(CreateThread(nullptr, 0, workingThread, &shared, 0, nullptr));
    shared.takeUntilDone();
    // The helpers use `shared` in this frame, so they must end before it goes.
    for (const OwnedHandle& thread : started)
        if (thread.valid())
            WaitForSingleObject(thread.get(), INFINITE);
}
