// Vantrel.dll's version resource: the fixed part and the translation through
// the platform's readers, the twelve string entries in their stored order
// from the raw bytes, where an empty entry must carry no value text at all.
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

struct StringEntry {
    const char* key;
    const char* value; // "" for an entry without value text
};

// The order is part of the test: the raw check compares entry by entry. An entry with no value is
// left to that check alone.
const StringEntry kStrings[] = {
    {"Comments", ""},
    {"CompanyName", ""},
    {"FileDescription", "BladeEnc DLL PlugIn for Movrane"},
    {"FileVersion", "1, 2, 0, 3"},
    {"InternalName", "Vantrel"},
    {"LegalCopyright", ""},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Vantrel.dll"},
    {"PrivateBuild", ""},
    {"ProductName", "BladeEnc DLL PlugIn for Movrane"},
    {"ProductVersion", "1.2"},
    {"SpecialBuild", ""},
};

// An empty result means that the file has no version resource or that it could not be read;
// callers assert on it before querying.
std::vector<uint8_t> fileVersionInfo() {
    const std::string path = vantrelDllPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<uint8_t> data(size);
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, data.data()))
        data.clear();
    return data;
}

// One node of the raw resource: wLength, wValueLength, wType, key, value,
// children, each part starting on a 32-bit boundary; every read is checked
// against the node's own length.
struct VersionNode {
    // As stored: in characters for text (type 1), in bytes for binary data.
    uint16_t valueLength = 0;
    uint16_t type = 0;
    std::wstring key;
    std::vector<uint8_t> value; // the bytes between the key and the children
    std::vector<VersionNode> children;
};

size_t align4(size_t offset) {
    return (offset + 3) & ~static_cast<size_t>(3);
}

// Reads one node and, by calling itself, the nodes under it; false as soon as a length does not
// fit. length tells the caller where the next sibling may start. Offsets count from the node's own
// start, which lies on a 32-bit boundary of the resource, so aligning them here aligns them there
// too.
bool parseNode(const uint8_t* data, size_t size, VersionNode& node, size_t& length) {
    if (size < 6)
        return false;
    length = static_cast<size_t>(data[0] | data[1] << 8);
    node.valueLength = static_cast<uint16_t>(data[2] | data[3] << 8);
    node.type = static_cast<uint16_t>(data[4] | data[5] << 8);
    // A length of at least 6 keeps the child loop moving forward, and one within size keeps the
    // reads in the caller's buffer.
    if (length < 6 || length > size)
        return false;
    size_t at = 6;
    for (;;) {
        if (at + 2 > length)
            return false;
        const wchar_t c = static_cast<wchar_t>(data[at] | data[at + 1] << 8);
        at += 2;
        if (c == 0)
            break;
        node.key += c;
    }
    at = align4(at);
    // The text 1.2 with its NUL has valueLength 4 and takes 8 bytes.
    const size_t valueBytes = node.type == 1 ? node.valueLength * 2u : node.valueLength;
    // The padding after the key may reach past the end of a node without a value: CompanyName ends
    // at 6 + 24 = 30 and aligns to 32. That is no error, and the clamping below then gives an
    // empty value.
    if (at + valueBytes > length && valueBytes > 0)
        return false;
    node.value.assign(data + std::min(at, length), data + std::min(at + valueBytes, length));
    at = align4(at + valueBytes);
    while (at < length) {
        VersionNode child;
        size_t childLength = 0;
        if (!parseNode(data + at, length - at, child, childLength))
            return false;
        node.children.push_back(child);
        // A node's length need not include the padding behind it: a child of 30 bytes at offset 36
        // ends at 66, and the next starts at 68.
        at = align4(at + childLength);
    }
    return true;
}

BOOL CALLBACK countLanguage(HMODULE, LPCSTR, LPCSTR, WORD, LONG_PTR count) {
    // count is the address of the caller's int; returning TRUE keeps the enumeration going, so
    // that every copy is counted.
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Widens byte by byte, which is right for ASCII only, as in kStrings.
std::wstring wide(const char* text) {
    return std::wstring(text, text + lstrlenA(text));
}

class VersionResource : public ::testing::Test {
  protected:
    void SetUp() override {
        // Mapped as data, so none of the DLL's code runs. Only the raw test uses this handle; the
        // others read the file by its path.
        module = LoadLibraryExA(vantrelDllPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module) << vantrelDllPath();
    }
    void TearDown() override {
        // TearDown runs even after the ASSERT in SetUp has failed.
        if (module != nullptr)
            FreeLibrary(module);
    }
    HMODULE module = nullptr;
};

TEST_F(VersionResource, FixedPartHoldsTheVersionAndKind) {
    const std::vector<uint8_t> info = fileVersionInfo();
    ASSERT_FALSE(info.empty()) << "no version resource";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    // fixed points into info, which must outlive it.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &size));
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), size);
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    EXPECT_EQ(0x00010000u, fixed->dwStrucVersion);
    // Each half holds two 16-bit numbers: 0x00010002 and 0x00000003 read 1, 2, 0, 3, as the
    // FileVersion text does.
    EXPECT_EQ(0x00010002u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00000003u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00010002u, fixed->dwProductVersionMS);
    EXPECT_EQ(0x00000003u, fixed->dwProductVersionLS);
    EXPECT_EQ(0x3Fu, fixed->dwFileFlagsMask);
    EXPECT_EQ(0u, fixed->dwFileFlags);
    EXPECT_EQ(static_cast<DWORD>(VOS_NT_WINDOWS32), fixed->dwFileOS);
    EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed->dwFileType);
    EXPECT_EQ(0u, fixed->dwFileSubtype);
    EXPECT_EQ(0u, fixed->dwFileDateMS);
    EXPECT_EQ(0u, fixed->dwFileDateLS);
}

TEST_F(VersionResource, TranslationIsNeutralLanguageInUnicode) {
    const std::vector<uint8_t> info = fileVersionInfo();
    ASSERT_FALSE(info.empty());
    WORD* pair = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&pair), &size));
    ASSERT_EQ(4u, size) << "one pair";
    EXPECT_EQ(0x0000, pair[0]) << "language";
    // 0x04B0 is 1200, the code page number of UTF-16; with the language it forms the 000004b0 in
    // the string table's key.
    EXPECT_EQ(0x04B0, pair[1]) << "code page";
}

TEST_F(VersionResource, TextEntriesReadBackThroughThePlatform) {
    const std::vector<uint8_t> info = fileVersionInfo();
    ASSERT_FALSE(info.empty());
    for (const StringEntry& entry : kStrings) {
        if (*entry.value == '\0')
            continue; // the raw test below covers the empty ones
        const std::string query = std::string("\\StringFileInfo\\000004b0\\") + entry.key;
        char* value = nullptr;
        UINT size = 0;
        ASSERT_TRUE(
            VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &size))
            << entry.key;
        EXPECT_STREQ(entry.value, value) << entry.key;
    }
}

TEST_F(VersionResource, RawResourceIsLanguageNeutralWithTwelveEntriesInOrder) {
    int languages = 0;
    EnumResourceLanguagesA(module, reinterpret_cast<LPCSTR>(RT_VERSION), MAKEINTRESOURCEA(1),
                           countLanguage, reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(1, languages) << "copies of the version resource";
    // The count of 1 and this exact lookup together show that the only copy is the neutral one.
    const HRSRC resource =
        FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_VERSION), MAKEINTRESOURCEA(1),
                        MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_NE(nullptr, resource) << "no language-neutral version resource 1";
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
    VersionNode root;
    size_t length = 0;
    ASSERT_TRUE(parseNode(data, SizeofResource(module, resource), root, length));
    EXPECT_EQ(L"VS_VERSION_INFO", root.key);
    EXPECT_EQ(sizeof(VS_FIXEDFILEINFO), root.valueLength);
    // The order of the two children is fixed here as well: strings first, then VarFileInfo.
    ASSERT_EQ(2u, root.children.size());
    EXPECT_EQ(L"VarFileInfo", root.children[1].key);

    const VersionNode& stringFileInfo = root.children[0];
    EXPECT_EQ(L"StringFileInfo", stringFileInfo.key);
    ASSERT_EQ(1u, stringFileInfo.children.size()) << "string tables";
    const VersionNode& table = stringFileInfo.children[0];
    EXPECT_EQ(L"000004b0", table.key);
    ASSERT_EQ(12u, table.children.size());
    for (size_t i = 0; i < 12; ++i) {
        const VersionNode& entry = table.children[i];
        const StringEntry& want = kStrings[i];
        EXPECT_EQ(wide(want.key), entry.key) << "entry " << i;
        EXPECT_EQ(1, entry.type) << want.key << " is text";
        const std::wstring value = wide(want.value);
        if (value.empty()) {
            // A lone NUL as value would count as length 1 and fail.
            EXPECT_EQ(0, entry.valueLength) << want.key << " carries value text";
            EXPECT_TRUE(entry.value.empty()) << want.key << " has value bytes";
        } else {
            EXPECT_EQ(value.size() + 1, entry.valueLength) << want.key << ", with its NUL";
            std::wstring stored;
            // Joins little-endian byte pairs, NUL included, hence the L'\0' added to the expected
            // text.
            for (size_t at = 0; at + 1 < entry.value.size(); at += 2)
                stored += static_cast<wchar_t>(entry.value[at] | entry.value[at + 1] << 8);
            EXPECT_EQ(value + L'\0', stored) << want.key;
        }
    }
}

} // namespace
