/*
 * Maps a DLL and walks from its DOS header through the NT headers to the export directory, adding
 * each stored offset to the module's base address.
 */
#include "support/module_exports.h"

#include <windows.h>

#include <algorithm>

ModuleExports readModuleExports(const std::string& path) {
    ModuleExports found;
    const HMODULE module = LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (module == nullptr)
        return found;
    found.mapped = true;
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The 32-bit header layout: the data directory lies elsewhere in a 64-bit image.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A zero address means no export table: mapped stays true with no names.
    if (directory.VirtualAddress != 0) {
        const auto* exports =
            reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
        const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
        for (DWORD i = 0; i < exports->NumberOfNames; ++i)
            found.names.push_back(reinterpret_cast<const char*>(base + names[i]));
        found.functionCount = exports->NumberOfFunctions;
    }
    // The names were copied into strings, since this unmaps them.
    FreeLibrary(module);
    std::sort(found.names.begin(), found.names.end());
    return found;
}
