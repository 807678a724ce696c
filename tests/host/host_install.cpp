/*
 * Starts the host program as a child process in a scratch folder and hands back its exit code and
 * both outputs; further down, reaches past Wine to Linux for links, mounts and file writes. A run
 * goes through three steps: launch creates the child suspended, the caller resumes it, and collect
 * waits, reads the two capture files and deletes them. Settings key and PATH travel through the
 * test's own environment, which the children inherit, so both are set before launch. The Linux
 * part turns each Windows path into a Unix name first and takes an empty name as failure.
 */
#include "host/host_install.h"

#include "host/linux_call.h"
#include "support/process_dialog.h"
#include "support/test_paths.h"
#include "support/wide_text.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr DWORD kRunTimeoutMs = 60000;

// One argument quoted the way the C runtime splits a command line again.
std::string quoted(const std::string& arg) {
    std::string result = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        result.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, '\\');
    return result + "\"";
}

HANDLE inheritableFile(const std::string& path) {
    // TRUE makes the handle inheritable, without which the child could not write to it. Sharing
    // for reading lets a test look at the output while the child runs, and CREATE_ALWAYS empties a
    // file of the same name.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string readText(const std::string& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Waits for the process; with a button, closes its first dialog on the way;
// calls whileRunning meanwhile until it answers true.
void waitFor(const PROCESS_INFORMATION& process, int dialogButton, std::string* dialogCaption,
             const std::function<bool()>& whileRunning) {
    const DWORD start = GetTickCount();
    // Button 0 means that no dialog is expected, so it counts as closed from the start.
    bool dialogClosed = dialogButton == 0;
    bool watching = static_cast<bool>(whileRunning);
    // Polls every 5 ms while whileRunning still wants calls, otherwise every 50 ms.
    while (WaitForSingleObject(process.hProcess, watching ? 5 : 50) == WAIT_TIMEOUT) {
        // The unsigned difference stays right even when the tick count wraps round to zero during
        // the run.
        if (GetTickCount() - start > kRunTimeoutMs) {
            TerminateProcess(process.hProcess, 0xDEAD);
            return;
        }
        if (watching)
            watching = !whileRunning();
        if (dialogClosed)
            continue;
        const HWND dialog = visibleDialogOf(process.dwProcessId);
        if (dialog != nullptr) {
            if (dialogCaption != nullptr) {
                char caption[256] = "";
                GetWindowTextA(dialog, caption, sizeof caption);
                *dialogCaption = caption;
            }
            // Posted, not sent, so the test does not block on the child's window. Only the first
            // dialog is answered; a later one would stay up until the timeout.
            PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(dialogButton), 0);
            dialogClosed = true;
        }
    }
}

} // namespace

std::string describeRun(const HostRun& run) {
    return "exit code " + std::to_string(run.exitCode) + "\n--- stdout:\n" + run.out +
           "--- stderr:\n" + run.err;
}

HostInstall::HostInstall(bool withEncoderLibrary) {
    CopyFileA((binFolder() + "vantrel-host.exe").c_str(), file("vantrel-host.exe").c_str(), FALSE);
    CopyFileA(vantrelDllPath().c_str(), file("Vantrel.dll").c_str(), FALSE);
    // Left out, BLADEENC.DLL is free for a test to copy in another library, or for PATH to decide
    // which one loads.
    if (withEncoderLibrary)
        CopyFileA((fakeEncoderFolder("complete") + "BLADEENC.DLL").c_str(),
                  file("BLADEENC.DLL").c_str(), FALSE);
}

HostRun HostInstall::run(const std::vector<std::string>& args, const RunOptions& options) const {
    return start(args, 0, nullptr, options);
}

HostRun HostInstall::runClosingDialog(const std::vector<std::string>& args, int button,
                                      std::string* dialogCaption) const {
    return start(args, button, dialogCaption, RunOptions{});
}

namespace {

// One child process with its output captured in two files of its own.
struct Child {
    // The handles are valid only when started is true; collect closes them.
    PROCESS_INFORMATION process{};
    std::string outPath, errPath;
    bool started = false;
};

std::wstring commandLineOf(const std::string& program, const std::vector<std::string>& args) {
    // The program's path comes first because CreateProcessW gets no separate application name and
    // takes it from here; the quotes keep a path with spaces in one piece.
    std::string line = quoted(program);
    for (const std::string& arg : args)
        line += " " + quoted(arg);
    return wideText(line);
}

// The test's own standard handles (the test runner's log) reach no child
// that writes elsewhere: a child left running must not keep the runner
// waiting for the log's end.
void keepOwnStandardHandles() {
    // CreateProcessW is told to pass on inheritable handles, so the flag is cleared on the test's
    // own. It is not set again afterwards.
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
}

// Created suspended: the caller resumes it.
Child launch(const std::string& program, const std::vector<std::string>& args,
             const std::string& folder, const std::string& outputStem,
             const RunOptions& options = {}) {
    Child child;
    child.outPath = outputStem + "out.txt";
    child.errPath = outputStem + "err.txt";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // True whenever nothing is captured, for the console as well as for handles the test supplied;
    // no capture files are opened then.
    const bool onConsole = options.onConsole || options.stdOutput != nullptr;
    if (!options.onConsole)
        keepOwnStandardHandles();
    if (options.stdOutput != nullptr) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = options.stdOutput;
        startup.hStdError = options.stdError;
    } else if (!onConsole) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = inheritableFile(child.outPath);
        startup.hStdError = inheritableFile(child.errPath);
    }
    // CreateProcessW may write into its command line, so it needs a buffer that can be changed.
    std::wstring line = commandLineOf(program, args);
    child.started =
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                       widePath(folder).c_str(), &startup, &child.process) != 0;
    // The child has its own copies by now. Kept open, these would pass to the next child of
    // runTogether and stop collect from deleting the files.
    if (!onConsole) {
        CloseHandle(startup.hStdOutput);
        CloseHandle(startup.hStdError);
    }
    return child;
}

HostRun collect(Child& child, int dialogButton, std::string* dialogCaption,
                const std::function<bool()>& whileRunning = {}) {
    HostRun result;
    // A child that never started keeps the exit code 0xFFFFFFFF from HostRun.
    if (child.started) {
        waitFor(child.process, dialogButton, dialogCaption, whileRunning);
        DWORD code = 0;
        GetExitCodeProcess(child.process.hProcess, &code);
        result.exitCode = code;
        CloseHandle(child.process.hThread);
        CloseHandle(child.process.hProcess);
    }
    // Read only after the wait, when the output of a finished child is complete.
    result.out = readText(child.outPath);
    result.err = readText(child.errPath);
    DeleteFileA(child.outPath.c_str());
    DeleteFileA(child.errPath.c_str());
    return result;
}

// PATH for the children: the given folder first, or as it is.
class PathForChildren {
  public:
    explicit PathForChildren(const std::string& first) {
        char value[32767] = "";
        const DWORD length = GetEnvironmentVariableA("PATH", value, sizeof value);
        saved_.assign(value, length);
        // With "C:\a" as first and PATH "C:\b", the children search "C:\a;C:\b".
        if (!first.empty())
            SetEnvironmentVariableA("PATH", (first + ";" + saved_).c_str());
    }
    ~PathForChildren() { SetEnvironmentVariableA("PATH", saved_.c_str()); }

  private:
    std::string saved_;
};

} // namespace

HostRun HostInstall::start(const std::vector<std::string>& args, int dialogButton,
                           std::string* dialogCaption, const RunOptions& options) const {
    // Set before each launch, since every HostInstall has a key of its own and the variable
    // belongs to the whole test process.
    SetEnvironmentVariableA("VANTREL_HOST_SETTINGS_KEY", settings_.path().c_str());
    const PathForChildren path(options.pathFirst);
    const std::string folder =
        options.currentFolder.empty() ? folder_.path() : options.currentFolder;
    // The stem gives _stdout.txt and _stderr.txt in the install folder, even when the child runs
    // in another one; tests may read them during the run.
    Child child = launch(file("vantrel-host.exe"), args, folder, file("_std"), options);
    if (child.started && options.beforeStart)
        options.beforeStart(child.process.dwProcessId);
    if (child.started)
        ResumeThread(child.process.hThread);
    return collect(child, dialogButton, dialogCaption, options.whileRunning);
}

std::vector<HostRun>
HostInstall::runTogether(const std::vector<std::vector<std::string>>& runs) const {
    SetEnvironmentVariableA("VANTREL_HOST_SETTINGS_KEY", settings_.path().c_str());
    std::vector<Child> children;
    // All are created before the first is resumed, so they run side by side. The index keeps their
    // outputs apart: _std0out.txt, _std1out.txt.
    for (size_t i = 0; i < runs.size(); ++i)
        children.push_back(launch(file("vantrel-host.exe"), runs[i], folder_.path(),
                                  file("_std" + std::to_string(i))));
    for (const Child& child : children)
        if (child.started)
            ResumeThread(child.process.hThread);
    std::vector<HostRun> results;
    // Waited for in turn, so the results keep the order of runs whichever child ends first.
    for (Child& child : children)
        results.push_back(collect(child, 0, nullptr));
    return results;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(widePath(folder + "\\*").c_str(), &entry);
    // A folder that cannot be searched gives an empty list. Subfolders are listed like files.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring wide = entry.cFileName;
        if (wide == L"." || wide == L"..")
            continue;
        names.push_back(utf8Text(wide));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // Sorted by UTF-8 bytes, because the search promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Wine's CreateSymbolicLinkW makes no link, and the Unix programs Wine can
// start for a Windows process are neither waited for nor always run in the
// folder given. A Windows program under Wine is a Linux process, though:
// links are made and removed with the Linux system calls themselves, on the
// Unix name Wine gives the path.
std::string unixPath(const std::string& path) {
    using UnixNameFn = char*(CDECL*)(const wchar_t*);
    // Looked up once. Only Wine exports this function; elsewhere the pointer is null and every
    // path gives "".
    static const auto unixName = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName != nullptr ? unixName(widePath(path).c_str()) : nullptr;
    if (name == nullptr)
        return std::string();
    const std::string result = name;
    // Wine allocates the name on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

constexpr long kDetach = 2; // MNT_DETACH: even while files on it are open

} // namespace

bool rewriteFromLinux(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string name = unixPath(path);
    const long file = name.empty() ? -1
                                   : linuxCall(kLinuxOpen, name.c_str(),
                                               reinterpret_cast<const void*>(kLinuxWriteOnly));
    if (file < 0)
        return false;
    size_t written = 0;
    // One write may take only part of the bytes, so the loop goes on from where it stopped. An
    // error or a write of nothing ends it, and the final comparison then gives false.
    while (written < bytes.size()) {
        const long wrote =
            linuxCall(kLinuxWrite, reinterpret_cast<const void*>(file), bytes.data() + written,
                      reinterpret_cast<const void*>(bytes.size() - written));
        if (wrote <= 0)
            break;
        written += static_cast<size_t>(wrote);
    }
    linuxCall(kLinuxClose, reinterpret_cast<const void*>(file), nullptr);
    return written == bytes.size();
}

SymbolicLink::SymbolicLink(const std::string& target, const std::string& link)
    : link_(link), made_(false) {
    const std::string name = unixPath(link);
    // The target is passed on unconverted, so it has to be written as a Unix path; only the link's
    // own name is translated.
    made_ = !name.empty() && linuxCall(kLinuxSymlink, target.c_str(), name.c_str()) == 0;
}

SymbolicLink::~SymbolicLink() {
    const std::string name = unixPath(link_);
    if (!name.empty())
        linuxCall(kLinuxUnlink, name.c_str(), nullptr);
}

std::string SymbolicLink::target() const {
    const std::string name = unixPath(link_);
    char target[4096];
    const long length = name.empty() ? -1
                                     : linuxCall(kLinuxReadlink, name.c_str(), target,
                                                 reinterpret_cast<const void*>(sizeof target));
    // readlink adds no terminating zero, so the length alone marks the end. Errors are negative
    // and give "".
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

SmallDisk::SmallDisk(const std::string& folder, uint32_t bytes) : folder_(folder) {
    // The mount point has to exist before the mount; a folder already there will do.
    CreateDirectoryW(widePath(folder).c_str(), nullptr);
    unixFolder_ = unixPath(folder);
    const std::string options = "size=" + std::to_string(bytes);
    const long result = unixFolder_.empty() ? -1
                                            : linuxCall(kLinuxMount, "tmpfs", unixFolder_.c_str(),
                                                        "tmpfs", 0, options.c_str());
    if (result != 0) {
        problem_ = "no tmpfs could be mounted at " + folder + " (Linux error " +
                   std::to_string(-result) +
                   "): the test needs root on a system that lets it mount";
        // Cleared so that the destructor does not unmount something this object never mounted.
        unixFolder_.clear();
    }
}

SmallDisk::~SmallDisk() {
    if (!unixFolder_.empty())
        linuxCall(kLinuxUmount2, unixFolder_.c_str(), reinterpret_cast<const void*>(kDetach));
}

bool SmallDisk::fillLeaving(uint64_t bytes) const {
    ULARGE_INTEGER free;
    if (!problem_.empty() ||
        !GetDiskFreeSpaceExW(widePath(folder_ + "\\").c_str(), &free, nullptr, nullptr) ||
        free.QuadPart < bytes)
        return false;
    writeFileBytes(folder_ + "\\filler", std::vector<uint8_t>(free.QuadPart - bytes, 0x55));
    // Measured again because tmpfs hands out whole pages. With 4096-byte pages, 65536 free and
    // 5000 to leave, the filler has 60536 bytes but takes 15 pages, leaving 4096: less than asked
    // for is accepted, more is not.
    return GetDiskFreeSpaceExW(widePath(folder_ + "\\").c_str(), &free, nullptr, nullptr) &&
           free.QuadPart <= bytes;
}
