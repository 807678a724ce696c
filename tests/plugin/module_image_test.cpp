// Vantrel.dll as a file: exactly the ten exports a host binds by undecorated
// name, and imports from system DLLs only. Read from the PE headers of the
// loaded image.
#include "support/module_exports.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

class ModuleImage : public ::testing::Test {
  protected:
    void SetUp() override {
        // Mapped as an image so that the RVAs can be followed; nothing runs.
        module = LoadLibraryExA(vantrelDllPath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(nullptr, module) << "cannot map " << vantrelDllPath();
        base = reinterpret_cast<const uint8_t*>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    }
    void TearDown() override {
        if (module)
            FreeLibrary(module);
    }
    const IMAGE_DATA_DIRECTORY& directory(int entry) const {
        return nt->OptionalHeader.DataDirectory[entry];
    }
    template <typename T> const T* at(DWORD rva) const {
        return reinterpret_cast<const T*>(base + rva);
    }

    HMODULE module = nullptr;
    const uint8_t* base = nullptr;
    const IMAGE_NT_HEADERS32* nt = nullptr;
};

TEST_F(ModuleImage, IsA32BitDll) {
    EXPECT_EQ(IMAGE_FILE_MACHINE_I386, nt->FileHeader.Machine);
    EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
}

// The names Movrane looks up, spelt here rather than taken from the list the
// module's .def is made from, so that a misspelt name in that list fails.
TEST_F(ModuleImage, ExportsExactlyTheTenEntryPoints) {
    const ModuleExports exports = readModuleExports(vantrelDllPath());
    ASSERT_TRUE(exports.mapped) << "cannot map " << vantrelDllPath();
    std::vector<std::string> expected = {"MVR_GetPlugInSupportInfo",
                                         "MVR_InitPlugInDLL",
                                         "MVR_ClosePlugInDLL",
                                         "MVR_GetPlugInInfo",
                                         "MVR_DisplayAboutDlg",
                                         "MVR_GetFormatInfo",
                                         "MVR_DisplayAdvancedConfigDlg",
                                         "MVR_InitStream",
                                         "MVR_WriteBuffer",
                                         "MVR_CloseStream"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, exports.names);
    EXPECT_EQ(10u, exports.functionCount) << "exports by ordinal only";
}

TEST_F(ModuleImage, ImportsOnlySystemDlls) {
    const IMAGE_DATA_DIRECTORY& dir = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(0u, dir.VirtualAddress);
    char systemFolder[MAX_PATH] = "";
    GetSystemDirectoryA(systemFolder, MAX_PATH);
    const std::set<std::string> allowed = {"KERNEL32.DLL", "USER32.DLL", "ADVAPI32.DLL",
                                           "MSVCRT.DLL"};
    for (const auto* import = at<IMAGE_IMPORT_DESCRIPTOR>(dir.VirtualAddress); import->Name;
         ++import) {
        std::string name = at<char>(import->Name);
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        EXPECT_EQ(1u, allowed.count(upper)) << "imports " << name;
        const std::string inSystem = std::string(systemFolder) + "\\" + name;
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(inSystem.c_str()))
            << name << " is not a system DLL";
    }
}

} // namespace
