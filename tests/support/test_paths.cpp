/*
 * Cuts folder names off the running program's own path and appends fixed ones; folder results end
 * in a backslash, so a name can follow directly.
 */
#include "support/test_paths.h"

#include "encoder/encoder_library.h"

#include <windows.h>

std::string testProgramFolder() {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

namespace {
std::string buildFolder() {
    std::string tests = testProgramFolder();
    tests.pop_back();
    return tests.substr(0, tests.find_last_of('\\') + 1);
}
} // namespace

std::string binFolder() {
    return buildFolder() + "bin\\";
}

std::string vantrelDllPath() {
    return binFolder() + "Vantrel.dll";
}

std::string realEncoderLibraryPath() {
    return binFolder() + kEncoderLibraryName;
}

std::string fakeEncoderFolder(const std::string& variant) {
    return buildFolder() + "fakes\\" + variant + "\\";
}
