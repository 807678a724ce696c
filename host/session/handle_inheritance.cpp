#include "session/handle_inheritance.h"

#include "entry_point_lookup.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The system's handle list (SystemHandleInformation): on XP the one way to
// learn every handle a process holds, those it inherited at values it never
// chose included; asked for only where the attribute list below is missing
// (see the header). The function is looked up, not imported: where it is
// missing or fails, the standard handles are still taken care of.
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

// The attribute list of CreateProcess, from Vista on: looked up, not
// imported, so that the program still loads on XP.
struct AttributeListCalls {
    using InitializeFn = BOOL(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD, PSIZE_T);
    using UpdateFn = BOOL(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD_PTR, PVOID, SIZE_T,
                                   PVOID, PSIZE_T);
    using DeleteFn = VOID(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST);

    InitializeFn initialize = nullptr;
    UpdateFn update = nullptr;
    DeleteFn remove = nullptr;

    bool present() const { return initialize != nullptr && update != nullptr && remove != nullptr; }
};

const AttributeListCalls& attributeListCalls() {
    static const AttributeListCalls calls = [] {
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        AttributeListCalls found;
        lookUpEntryPoint(kernel, "InitializeProcThreadAttributeList", found.initialize);
        lookUpEntryPoint(kernel, "UpdateProcThreadAttribute", found.update);
        lookUpEntryPoint(kernel, "DeleteProcThreadAttributeList", found.remove);
        return found;
    }();
    return calls;
}

// An attribute list naming the handles a new process inherits; ready() once
// it was made.
class InheritedHandleList {
  public:
    explicit InheritedHandleList(const std::vector<HANDLE>& handles)
        : calls_(attributeListCalls()) {
        // The list refuses a value that is no handle (a NUL device that
        // could not be opened): that one is simply not inherited.
        for (HANDLE handle : handles)
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
                handles_.push_back(handle);
        SIZE_T size = 0;
        calls_.initialize(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (size == 0 || !calls_.initialize(list_, 1, 0, &size)) {
            list_ = nullptr;
            return;
        }
        made_ = calls_.update(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                              handles_.size() * sizeof(HANDLE), nullptr, nullptr) != 0;
    }
    ~InheritedHandleList() {
        if (list_ != nullptr)
            calls_.remove(list_);
    }
    InheritedHandleList(const InheritedHandleList&) = delete;
    InheritedHandleList& operator=(const InheritedHandleList&) = delete;

    bool ready() const { return made_; }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

  private:
    const AttributeListCalls& calls_;
    std::vector<HANDLE> handles_; // the list points into it while it lives
    std::vector<uint8_t> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool made_ = false;
};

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

bool inheritedHandlesAreListed() {
    return attributeListCalls().present();
}

void stopInheritingHandles() {
    if (inheritedHandlesAreListed())
        return;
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

bool createProcessInheriting(const std::vector<HANDLE>& handles, std::wstring& commandLine,
                             DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    if (!attributeListCalls().present())
        return CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, flags, nullptr,
                              nullptr, &startup, &process) != 0;
    const InheritedHandleList list(handles);
    if (!list.ready())
        return false;
    STARTUPINFOEXW extended = {};
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof extended;
    extended.lpAttributeList = list.get();
    return CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE,
                          flags | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                          &extended.StartupInfo, &process) != 0;
}
