/*
 * Finds and controls the processes of a test run from two sides. The Windows side takes Toolhelp
 * snapshots to list children by process ID, wait for them to go and suspend their threads. The
 * Linux side lists /proc through Wine's Z: drive, picks processes by command line or open file,
 * and signals them by direct Linux calls. The two kinds of ID are different numbers and must not
 * be mixed: what linuxHolderOf returns is for signalLinuxProcess, while HeldProcess takes Windows
 * IDs such as those from childProcesses.
 */
#include "host/worker_processes.h"

#include "host/linux_call.h"
#include "support/test_paths.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>

namespace {

// linuxCall takes its arguments as pointers, so a plain number has to be carried through in that
// form.
const void* linuxArgument(long value) {
    return reinterpret_cast<const void*>(static_cast<intptr_t>(value));
}

// A process's arguments from Wine's Z: drive view of /proc, or none.
std::vector<std::string> linuxArguments(const std::wstring& processFolder) {
    std::vector<std::string> args;
    const HANDLE file =
        CreateFileW((processFolder + L"\\cmdline").c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return args;
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    // Read until nothing more comes, because files in /proc don't report their length beforehand.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    for (size_t start = 0; start < bytes.size();) {
        // Each argument ends in a zero byte. For the five bytes a, 0, b, c, 0 this gives "a" from
        // 0 to 1 and "bc" from 2 to 4, and start 5 ends the loop. Where the last zero is absent,
        // find gives npos and std::min cuts it to the size.
        const size_t end = std::min(bytes.find('\0', start), bytes.size());
        args.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The words must stand next to each other and in order. An empty list matches any process that has
// arguments.
bool holdsInARow(const std::vector<std::string>& args, const std::vector<std::string>& words) {
    return std::search(args.begin(), args.end(), words.begin(), words.end()) != args.end();
}

struct LinuxProcess {
    long id;
    std::vector<std::string> args;
};

// Every Linux process, as Wine's Z: drive shows /proc.
std::vector<LinuxProcess> linuxProcesses() {
    std::vector<LinuxProcess> processes;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE)
        return processes;
    do {
        const std::wstring name = entry.cFileName;
        // Folders named in digits alone are processes; the rest of /proc is skipped. A process
        // that ends before its cmdline is opened stays in the list with no arguments, which is why
        // callers test for that before reading args[0].
        if (!name.empty() && name.find_first_not_of(L"0123456789") == std::wstring::npos)
            processes.push_back({std::stol(name), linuxArguments(L"Z:\\proc\\" + name)});
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return processes;
}

// Where each of a Linux process's file descriptors leads, as readlink says.
std::vector<std::string> openFiles(long processId) {
    std::vector<std::string> files;
    const std::string folder = "/proc/" + std::to_string(processId) + "/fd/";
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA(("Z:" + folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        const std::string link = folder + entry.cFileName;
        char target[4096];
        const long length = linuxCall(kLinuxReadlink, link.c_str(), target,
                                      reinterpret_cast<const void*>(sizeof target));
        // readlink writes no ending zero, so the text is built from the length. The entries . and
        // .. are not links, so the call fails on them and they are dropped.
        if (length > 0)
            files.emplace_back(target, static_cast<size_t>(length));
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return files;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size is tested first, as the subtraction would wrap round for a text shorter than its
    // ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::vector<DWORD> childProcesses(DWORD parentId) {
    std::vector<DWORD> children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return children;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parentId && entry.th32ProcessID != parentId)
            children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

bool signalFromLinux(const std::string& program, const std::vector<std::string>& words,
                     long signal) {
    std::vector<long> matching;
    for (const LinuxProcess& process : linuxProcesses())
        if (!process.args.empty() && sameText(process.args[0], program) &&
            holdsInARow(process.args, words))
            matching.push_back(process.id);
    // Nothing is sent unless exactly one process matches: with several, the signal could reach the
    // wrong one, so the answer is false just as with none.
    return matching.size() == 1 && signalLinuxProcess(matching[0], signal);
}

bool killFromLinux(const std::string& program, const std::vector<std::string>& words) {
    return signalFromLinux(program, words, kSigKill);
}

// Gives 0 both when no process of the program has the file open and when several do;
// signalLinuxProcess turns 0 away.
long linuxHolderOf(const std::string& program, const std::string& fileName) {
    std::vector<long> holders;
    for (const LinuxProcess& process : linuxProcesses()) {
        if (process.args.empty() || !sameText(process.args[0], program))
            continue;
        for (const std::string& file : openFiles(process.id))
            if (endsWith(file, "/" + fileName)) {
                holders.push_back(process.id);
                // One process may have the file open through several descriptors, and must count
                // once.
                break;
            }
    }
    return holders.size() == 1 ? holders[0] : 0;
}

bool signalLinuxProcess(long linuxId, long signal) {
    // For kill, an ID of 0 means the caller's whole process group, so it must not get through.
    return linuxId != 0 &&
           linuxCall(kLinuxKill, linuxArgument(linuxId), linuxArgument(signal)) == 0;
}

HeldProcess::HeldProcess(const std::vector<DWORD>& processIds) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    // The snapshot holds the threads of the whole system, so each is checked for its owner.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (std::find(processIds.begin(), processIds.end(), entry.th32OwnerProcessID) ==
            processIds.end())
            continue;
        const HANDLE thread =
            OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
        // Only threads that were really suspended are kept, their handles left open, so that the
        // destructor resumes each of them once.
        if (thread != nullptr && SuspendThread(thread) != static_cast<DWORD>(-1))
            threads_.push_back(thread);
        else if (thread != nullptr)
            CloseHandle(thread);
    }
    CloseHandle(snapshot);
    // A thread's context can be had only once it has stopped: this waits for that.
    for (HANDLE thread : threads_) {
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(thread, &context);
    }
}

HeldProcess::~HeldProcess() {
    for (HANDLE thread : threads_) {
        ResumeThread(thread);
        CloseHandle(thread);
    }
}

std::vector<DWORD> childrenLeftAfter(DWORD parentId, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    std::vector<DWORD> left = childProcesses(parentId);
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 0x20,
    // or 32 ms. With a timeout of 0 the children are looked up just once.
    while (!left.empty() && GetTickCount() - start < timeoutMs) {
        Sleep(20);
        left = childProcesses(parentId);
    }
    return left;
}

// Unlike signalFromLinux, this kills all the matches, however many, and counts those for which the
// call succeeded.
size_t endLeftoversFromLinux(const std::string& program) {
    size_t ended = 0;
    for (const LinuxProcess& process : linuxProcesses()) {
        // A process still in Wine's loader has the loader as its first argument.
        const bool ours = (!process.args.empty() && sameText(process.args[0], program)) ||
                          (process.args.size() > 1 && sameText(process.args[1], program));
        if (ours && linuxCall(kLinuxKill, linuxArgument(process.id), linuxArgument(kSigKill)) == 0)
            ++ended;
    }
    return ended;
}
