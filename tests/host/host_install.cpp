#include "host/host_install.h"

#include "support/process_dialog.h"
#include "support/test_paths.h"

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
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string readText(const std::string& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Waits for the process; with a button, closes its first dialog on the way.
void waitFor(const PROCESS_INFORMATION& process, int dialogButton, std::string* dialogCaption) {
    const DWORD start = GetTickCount();
    bool dialogClosed = dialogButton == 0;
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        if (GetTickCount() - start > kRunTimeoutMs) {
            TerminateProcess(process.hProcess, 0xDEAD);
            return;
        }
        if (dialogClosed)
            continue;
        const HWND dialog = visibleDialogOf(process.dwProcessId);
        if (dialog != nullptr) {
            if (dialogCaption != nullptr) {
                char caption[256] = "";
                GetWindowTextA(dialog, caption, sizeof caption);
                *dialogCaption = caption;
            }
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
    const std::string bin = vantrelDllPath().substr(0, vantrelDllPath().find_last_of('\\') + 1);
    CopyFileA((bin + "vantrel-host.exe").c_str(), file("vantrel-host.exe").c_str(), FALSE);
    CopyFileA(vantrelDllPath().c_str(), file("Vantrel.dll").c_str(), FALSE);
    if (withEncoderLibrary)
        CopyFileA((fakeEncoderFolder("complete") + "BLADEENC.DLL").c_str(),
                  file("BLADEENC.DLL").c_str(), FALSE);
}

HostRun HostInstall::run(const std::vector<std::string>& args) const {
    return start(args, 0, nullptr);
}

HostRun HostInstall::runClosingDialog(const std::vector<std::string>& args, int button,
                                      std::string* dialogCaption) const {
    return start(args, button, dialogCaption);
}

HostRun HostInstall::start(const std::vector<std::string>& args, int dialogButton,
                           std::string* dialogCaption) const {
    std::string commandLine = quoted(file("vantrel-host.exe"));
    for (const std::string& arg : args)
        commandLine += " " + quoted(arg);
    const std::string outPath = file("_stdout.txt");
    const std::string errPath = file("_stderr.txt");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = inheritableFile(outPath);
    startup.hStdError = inheritableFile(errPath);

    SetEnvironmentVariableA("VANTREL_HOST_SETTINGS_KEY", settings_.path().c_str());
    HostRun result;
    PROCESS_INFORMATION process{};
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');
    if (CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder_.path().c_str(), &startup, &process)) {
        waitFor(process, dialogButton, dialogCaption);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result.exitCode = code;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    result.out = readText(outPath);
    result.err = readText(errPath);
    DeleteFileA(outPath.c_str());
    DeleteFileA(errPath.c_str());
    return result;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}
