#include "stream_table.h"

#include "lame_stream.h"

#include <windows.h>

namespace {

// handle = marker (8 bits) | generation (16 bits) | slot (8 bits)
constexpr uint32_t kHandleMarker = 0x5Au << 24;
constexpr uint32_t kMarkerMask = 0xFFu << 24;
static_assert(kStreamTableCapacity <= 256, "slots fit in the handle's low byte");

struct StreamSlot {
    LameStream* stream;
    uint16_t generation; // counts the slot's uses; part of the handle
};

// Zero-initialised at load time; nothing to construct before DllMain.
StreamSlot streamSlots[kStreamTableCapacity];

// Different streams may be opened and closed from different threads. A
// critical section, not an SRW lock: Windows XP has no SRW locks. Set up and
// torn down with the module's static objects, while the loader lock keeps
// every caller out.
class TableLock {
  public:
    TableLock() { InitializeCriticalSection(&section_); }
    ~TableLock() { DeleteCriticalSection(&section_); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    void enter() { EnterCriticalSection(&section_); }
    void leave() { LeaveCriticalSection(&section_); }

  private:
    CRITICAL_SECTION section_;
};

TableLock tableLock;

EncoderStreamHandle makeHandle(uint32_t slot, uint16_t generation) {
    return kHandleMarker | (static_cast<uint32_t>(generation) << 8) | slot;
}

// The slot that an open stream's handle names, or -1.
int slotOf(EncoderStreamHandle handle) {
    if ((handle & kMarkerMask) != kHandleMarker)
        return -1;
    const uint32_t slot = handle & 0xFFu;
    if (slot >= kStreamTableCapacity)
        return -1;
    const StreamSlot& entry = streamSlots[slot];
    if (entry.stream == nullptr || makeHandle(slot, entry.generation) != handle)
        return -1;
    return static_cast<int>(slot);
}

} // namespace

bool registerStream(LameStream* stream, EncoderStreamHandle& handle) {
    tableLock.enter();
    for (uint32_t slot = 0; slot < kStreamTableCapacity; ++slot) {
        StreamSlot& entry = streamSlots[slot];
        if (entry.stream == nullptr) {
            entry.stream = stream;
            ++entry.generation;
            handle = makeHandle(slot, entry.generation);
            tableLock.leave();
            return true;
        }
    }
    tableLock.leave();
    delete stream;
    return false;
}

LameStream* findStream(EncoderStreamHandle handle) {
    tableLock.enter();
    const int slot = slotOf(handle);
    LameStream* stream = slot < 0 ? nullptr : streamSlots[slot].stream;
    tableLock.leave();
    return stream;
}

bool releaseStream(EncoderStreamHandle handle) {
    tableLock.enter();
    const int slot = slotOf(handle);
    LameStream* stream = nullptr;
    if (slot >= 0) {
        stream = streamSlots[slot].stream;
        streamSlots[slot].stream = nullptr;
    }
    tableLock.leave();
    // LAME's clean-up runs outside the lock.
    delete stream;
    return stream != nullptr;
}
