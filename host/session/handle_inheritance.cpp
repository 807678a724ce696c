#include "session/handle_inheritance.h"

#include "entry_point_lookup.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The system's handle list (SystemHandleInformation): the one way, from XP
// on, to learn every handle a process holds, those it inherited at values it
// never chose included. The function is looked up, not imported: where it
// is missing or fails, the standard handles are still taken care of.
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
constexpr BYTE kObjectInherit = 0x02;
constexpr size_t kMaxListBytes = size_t{64} << 20;

struct SystemHandle {
    ULONG ownerProcessId;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
};

struct SystemHandleList {
    ULONG count;
    SystemHandle handles[1];
};

using QuerySystemInformationFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

void stopInheriting(HANDLE handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
}

bool readHandleList(std::vector<uint8_t>& buffer) {
    const auto query = lookUpEntryPoint<QuerySystemInformationFn>(GetModuleHandleW(L"ntdll.dll"),
                                                                  "NtQuerySystemInformation");
    if (query == nullptr)
        return false;
    buffer.resize(size_t{1} << 16);
    for (;;) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(),
                                  static_cast<ULONG>(buffer.size()), &needed);
        if (status != kInfoLengthMismatch)
            return status >= 0 && buffer.size() >= sizeof(ULONG);
        // The list grows as other processes open handles: ask with room.
        const size_t next =
            needed > buffer.size() ? size_t{needed} + (size_t{1} << 16) : 2 * buffer.size();
        if (next > kMaxListBytes)
            return false;
        buffer.resize(next);
    }
}

} // namespace

void stopInheritingHandles() {
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        stopInheriting(GetStdHandle(which));
    std::vector<uint8_t> buffer;
    if (!readHandleList(buffer))
        return;
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    const size_t room =
        (buffer.size() - offsetof(SystemHandleList, handles)) / sizeof(SystemHandle);
    const size_t count = list->count < room ? list->count : room;
    const DWORD self = GetCurrentProcessId();
    for (size_t i = 0; i < count; ++i) {
        const SystemHandle& entry = list->handles[i];
        if (entry.ownerProcessId == self && (entry.flags & kObjectInherit) != 0)
            stopInheriting(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(entry.value)));
    }
}
