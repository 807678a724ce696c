#include "session/loaded_encoder.h"

#include "platform/program_path.h"
#include "session/module_version.h"
#include "encoder/entry_points.h"

#include <cwchar>
#include <vector>

namespace {

// The product name that our BLADEENC.DLL's version resource carries
// (bladeenc/version.rc.in).
constexpr wchar_t kVantrelProductName[] = L"Vantrel";

void readVersionResource(LoadedEncoderLibrary& library) {
    std::vector<BYTE> data = versionResourceOf(library.path);
    library.fileVersion = fileVersionIn(data);
    if (data.empty())
        return;
    void* value = nullptr;
    UINT valueSize = 0;
    // The product name in each language the resource lists.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &valueSize))
        return;
    const auto* translations = static_cast<const WORD*>(value);
    for (UINT at = 0; at + 1 < valueSize / sizeof(WORD); at += 2) {
        wchar_t key[64];
        std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\ProductName", translations[at],
                      translations[at + 1]);
        void* name = nullptr;
        UINT nameLength = 0;
        if (VerQueryValueW(data.data(), key, &name, &nameLength) && nameLength > 0 &&
            std::wcscmp(static_cast<const wchar_t*>(name), kVantrelProductName) == 0)
            library.isVantrelBuild = true;
    }
}

} // namespace

bool findLoadedEncoderLibrary(LoadedEncoderLibrary& library) {
    library = LoadedEncoderLibrary{};
    // The plug-in holds the module until MVR_ClosePlugInDLL; by name, this
    // is the very module it loaded, wherever Windows found it.
    wchar_t name[sizeof kEncoderLibraryName];
    for (size_t at = 0; at < sizeof kEncoderLibraryName; ++at)
        name[at] = static_cast<wchar_t>(kEncoderLibraryName[at]);
    const HMODULE module = GetModuleHandleW(name);
    if (module == nullptr)
        return false;
    library.path = modulePath(module);
    EncoderEntryPoints entries{};
    bindEncoderEntryPoints(module, entries);
    if (entries.beVersion != nullptr) {
        entries.beVersion(&library.version);
        library.version.homepage[sizeof library.version.homepage - 1] = '\0';
        library.hasVersionEntry = true;
    }
    readVersionResource(library);
    return true;
}
