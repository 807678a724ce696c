// Points one import of a loaded module at a function of the test's own, and
// back again when it goes: how a test makes the C runtime fail under the
// plug-in on cue (its allocations, file opens and writes) while everything
// else runs for real.
#pragma once

#include <windows.h>

class ImportPatch {
  public:
    // Patches module's import of function from the DLL named dll (case
    // ignored); installed() says whether the import was found.
    ImportPatch(HMODULE module, const char* dll, const char* function, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool installed() const { return slot_ != nullptr; }
    // The function the import named before the patch.
    void* original() const { return original_; }

  private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};
