/*
 * Walks the import table of a loaded 32-bit module, finds a function by DLL and name, and swaps
 * its address for the caller's. The constructor keeps the slot and old address for the destructor
 * to write back, so the module must stay loaded while the object lives. Two patches of one slot
 * must end in reverse order, since the second saves the first's replacement as its original.
 */
#include "support/import_patch.h"

#include <cstdint>
#include <cstring>

namespace {

// The page holding the slot may be read-only, so it is made writable for the store and then given
// back its former protection.
void storeSlot(void** slot, void* value) {
    DWORD oldProtection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, oldProtection, &oldProtection);
}

} // namespace

ImportPatch::ImportPatch(HMODULE module, const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    for (const auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0)
            continue;
        // The names stay in the lookup table; the addresses are in the other.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(
            base +
            (entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk));
        auto** addresses = reinterpret_cast<void**>(base + entry->FirstThunk);
        // Both tables run in parallel, so the index of a matching name is also that of its
        // address.
        for (size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL32(names[i].u1.Ordinal))
                continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0)
                continue;
            slot_ = &addresses[i];
            original_ = *slot_;
            storeSlot(slot_, replacement);
            return;
        }
    }
}

// If no import matched, slot_ is still null and there is nothing to restore.
ImportPatch::~ImportPatch() {
    if (slot_ != nullptr)
        storeSlot(slot_, original_);
}
