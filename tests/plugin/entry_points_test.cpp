// The module's state table and every guard of the ten entry points, driven
// through the exports as a host calls them.
#include "encoder/encoder_library.h"
#include "support/message_box_expectation.h"
#include "support/oracle.h"
#include "support/plugin_under_test.h"
#include "support/scratch_folder.h"
#include "support/scratch_registry_key.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// The tests start from a module that is loaded while its encoder library is not, move it between
// states with init and close calls, and read the state back from return values, queryAnswers and
// encoderLibraryLoaded. Successful inits are counted, and the close that brings the count to 0
// unloads the library. Where a call must be refused, the records, handles or streams passed in
// carry a known pattern that is compared afterwards, so a refusal that still writes is caught. The
// numbers listed here lie on both sides of 0, the plug-in number the module answers to.
const int32_t kForeignPlugInNumbers[] = {-1, 1, 5, INT_MIN, INT_MAX};

class EntryPoints : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no export is called through
    // a module that did not load.
    void SetUp() override { ASSERT_TRUE(plugIn.loaded()) << plugIn.error(); }
    const PlugInExports& api() const { return plugIn.api(); }

    // 1 when MVR_GetPlugInInfo answers, i.e. the module is Loaded.
    int32_t queryAnswers() const {
        // Only the return value matters here; the filled record is thrown away.
        PlugInInfo info{};
        return api().getPlugInInfo(0, &info);
    }

    // GoogleTest builds a new fixture object for each TEST_F, so every test constructs its own
    // module wrapper and can count its inits from 0.
    PlugInUnderTest plugIn{"complete"};
};

TEST_F(EntryPoints, SupportWordIsConstantInEveryState) {
    EXPECT_EQ(65537, api().getPlugInSupportInfo());
    ASSERT_EQ(1, api().initPlugInDll());
    EXPECT_EQ(65537, api().getPlugInSupportInfo());
    EXPECT_EQ(1, api().closePlugInDll());
    EXPECT_EQ(65537, api().getPlugInSupportInfo());
}

TEST_F(EntryPoints, CloseBeforeAnyInitChangesNothing) {
    EXPECT_EQ(1, api().closePlugInDll());
    EXPECT_EQ(0, queryAnswers());
    EXPECT_FALSE(PlugInUnderTest::encoderLibraryLoaded());
    // The count stayed at 0: one init and one close unload the library again.
    ASSERT_EQ(1, api().initPlugInDll());
    // Had the first close taken the count to -1, the init would only have brought it back to 0,
    // and this close would not be the step from 1 to 0 that unloads.
    EXPECT_EQ(1, api().closePlugInDll());
    EXPECT_FALSE(PlugInUnderTest::encoderLibraryLoaded());
}

TEST_F(EntryPoints, LoadCountKeepsLibraryUntilLastClose) {
    // The count runs 1, 2 through the inits, then 1, 0 through the first two closes; the third
    // close finds 0 and leaves it there.
    ASSERT_EQ(1, api().initPlugInDll());
    ASSERT_EQ(1, api().initPlugInDll());
    EXPECT_TRUE(PlugInUnderTest::encoderLibraryLoaded());

    EXPECT_EQ(1, api().closePlugInDll());
    EXPECT_TRUE(PlugInUnderTest::encoderLibraryLoaded()) << "released while the count was 1";
    EXPECT_EQ(1, queryAnswers());

    EXPECT_NE(0, api().closePlugInDll()) << "the releasing close reports the release's result";
    EXPECT_FALSE(PlugInUnderTest::encoderLibraryLoaded());
    EXPECT_EQ(0, queryAnswers());

    EXPECT_EQ(1, api().closePlugInDll());
    EXPECT_EQ(0, queryAnswers());
}

TEST_F(EntryPoints, MissingLibraryThenFoundLater) {
    // The variant changes after the module is loaded, which works because each init looks for the
    // library afresh.
    PlugInUnderTest::useEncoderVariant("missing");
    EXPECT_EQ(0, api().initPlugInDll());
    EXPECT_EQ(0, queryAnswers());
    // The failed init added nothing to the count, so this close has nothing to release.
    EXPECT_EQ(1, api().closePlugInDll());

    PlugInUnderTest::useEncoderVariant("complete");
    ASSERT_EQ(1, api().initPlugInDll());
    EXPECT_EQ(1, queryAnswers());
    EXPECT_NE(0, api().closePlugInDll());
    EXPECT_FALSE(PlugInUnderTest::encoderLibraryLoaded()) << "one close undoes the one success";
}

// The parameter is the name of the one encoder entry point the library lacks. There is no shared
// fixture because the variant must be known before the module wrapper is constructed.
class IncompleteLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(IncompleteLibrary, IsRefusedAndReleased) {
    const std::string variant = std::string("without-") + GetParam();
    // A variant named after a misspelt entry point would not exist, and a
    // missing library is refused too: the test would pass for nothing.
    ASSERT_TRUE(fileExists(fakeEncoderFolder(variant) + kEncoderLibraryName))
        << "no test double is built without " << GetParam();
    PlugInUnderTest plugIn(variant);
    ASSERT_TRUE(plugIn.loaded()) << plugIn.error();
    EXPECT_EQ(0, plugIn.api().initPlugInDll());
    EXPECT_FALSE(PlugInUnderTest::encoderLibraryLoaded()) << "library kept after a refusal";
    PlugInInfo info{};
    EXPECT_EQ(0, plugIn.api().getPlugInInfo(0, &info));
    EXPECT_EQ(1, plugIn.api().closePlugInDll());

    // The module stayed Unloaded with count 0: a complete library now loads
    // and one close unloads it.
    PlugInUnderTest::useEncoderVariant("complete");
    ASSERT_EQ(1, plugIn.api().initPlugInDll());
    EXPECT_NE(0, plugIn.api().closePlugInDll());
    EXPECT_FALSE(PlugInUnderTest::encoderLibraryLoaded());
}

// Each name in the oracle's list becomes a test of its own, so a name added there also needs a
// test double built without it.
INSTANTIATE_TEST_SUITE_P(EachEntryPoint, IncompleteLibrary,
                         ::testing::ValuesIn(oracle::kEncoderEntryPoints));

TEST_F(EntryPoints, QueriesRefuseWhileUnloadedAndLeaveRecordsUntouched) {
    PlugInInfo info;
    FormatInfo format;
    // The fill covers padding as well as fields, which lets the loops below compare whole records
    // byte by byte.
    std::memset(&info, 0xA5, sizeof info);
    std::memset(&format, 0xA5, sizeof format);
    EXPECT_EQ(0, api().getPlugInInfo(0, &info));
    EXPECT_EQ(0, api().getFormatInfo(0, 0, &format));
    EXPECT_EQ(0, api().displayAboutDlg(nullptr, 0));
    EXPECT_EQ(0, api().displayAdvancedConfigDlg(nullptr, 0, 0, HKEY_CURRENT_USER));
    // The bytes are read as uint8_t because 0xA5 read through a signed char would be -91 and never
    // equal the constant.
    for (size_t i = 0; i < sizeof info; ++i)
        ASSERT_EQ(0xA5, reinterpret_cast<uint8_t*>(&info)[i]) << "PlugInInfo byte " << i;
    for (size_t i = 0; i < sizeof format; ++i)
        ASSERT_EQ(0xA5, reinterpret_cast<uint8_t*>(&format)[i]) << "FormatInfo byte " << i;
}

TEST_F(EntryPoints, QueriesRefuseForeignPlugInNumbers) {
    ASSERT_EQ(1, api().initPlugInDll());
    MessageBoxCatcher catcher;
    for (int32_t number : kForeignPlugInNumbers) {
        // Fresh records for each number keep a stray write under one number from being blamed on
        // the next.
        PlugInInfo info;
        FormatInfo format;
        std::memset(&info, 0xA5, sizeof info);
        std::memset(&format, 0xA5, sizeof format);
        EXPECT_EQ(0, api().getPlugInInfo(number, &info)) << "plug-in number " << number;
        // Format index 0 is valid, which leaves the plug-in number as the only ground for refusal.
        EXPECT_EQ(0, api().getFormatInfo(number, 0, &format)) << "plug-in number " << number;
        EXPECT_EQ(0, api().displayAboutDlg(nullptr, number)) << "plug-in number " << number;
        EXPECT_EQ(0, api().displayAdvancedConfigDlg(nullptr, number, 0, HKEY_CURRENT_USER))
            << "plug-in number " << number;
        EXPECT_EQ(0xA5A5A5A5u, static_cast<uint32_t>(info.leadingWord)) << number;
        EXPECT_EQ(static_cast<char>(0xA5), format.description[0]) << number;
    }
    EXPECT_TRUE(catcher.boxes().empty()) << "refusals are silent";
    api().closePlugInDll();
}

TEST_F(EntryPoints, InitStreamRefusesForeignNumbersAndUnloadedModule) {
    ScratchFolder folder;
    ScratchRegistryKey settings;
    TrackTagInfo tags{};
    tags.recordSize = sizeof tags;
    const std::string output = folder.file("refused.mp3");
    // A recognisable non-null value, never dereferenced, also reveals a refusal that stores a null
    // handle.
    StreamHandle slot = reinterpret_cast<StreamHandle>(0x1234);

    EXPECT_EQ(1, api().initStream(output.c_str(), 0, 16, settings.key(), &tags, &slot))
        << "Unloaded";
    ASSERT_EQ(1, api().initPlugInDll());
    // The control is fetched after the init, once the encoder library is in the process.
    FakeEncoderControl fake{};
    ASSERT_TRUE(PlugInUnderTest::fakeControl(fake));
    for (int32_t number : kForeignPlugInNumbers)
        EXPECT_EQ(1, api().initStream(output.c_str(), number, 16, settings.key(), &tags, &slot))
            << "plug-in number " << number;
    EXPECT_EQ(reinterpret_cast<StreamHandle>(0x1234), slot) << "the host's variable changed";
    EXPECT_FALSE(fileExists(output)) << "a refused call created the file";
    EXPECT_EQ(0u, fake.callCount()) << "a refused call reached the library";
    api().closePlugInDll();
}

// A stream record that is not the module's own: only its first 32 bits, the
// plug-in number, are looked at before the call is refused.
struct ForeignStream {
    // This must stay the first member, since the module reads the number at offset 0 of whatever
    // the handle points to.
    uint32_t plugInNumber;
    uint8_t rest[64];
};

TEST_F(EntryPoints, WriteBufferGuardsShowTheirMessages) {
    MessageBoxCatcher catcher;
    const uint32_t frames[4] = {};

    StreamHandle nullSlot = nullptr;
    EXPECT_EQ(1, api().writeBuffer(&nullSlot, 4, frames));

    ForeignStream foreign{};
    // Any number but 0 will do; 0 would pass the guard and have this memory used as a real stream.
    foreign.plugInNumber = 5;
    std::memset(foreign.rest, 0x5A, sizeof foreign.rest);
    StreamHandle foreignSlot = reinterpret_cast<StreamHandle>(&foreign);
    EXPECT_EQ(4, api().writeBuffer(&foreignSlot, 4, frames));
    for (uint8_t byte : foreign.rest)
        ASSERT_EQ(0x5A, byte) << "the foreign stream was touched";

    // The count is asserted first because the next lines index the list; the boxes stand in the
    // order of the two calls.
    ASSERT_EQ(2u, catcher.boxes().size());
    EXPECT_TRUE(isPlugInMessage(catcher.boxes()[0], oracle::kIllegalStreamHandle));
    EXPECT_TRUE(isPlugInMessage(catcher.boxes()[1], oracle::kInvalidPlugInNumber));
}

TEST_F(EntryPoints, CloseStreamGuardsAreSilent) {
    MessageBoxCatcher catcher;
    StreamHandle nullSlot = nullptr;
    EXPECT_EQ(1, api().closeStream(&nullSlot));

    ForeignStream foreign{};
    foreign.plugInNumber = 1;
    std::memset(foreign.rest, 0x5A, sizeof foreign.rest);
    StreamHandle foreignSlot = reinterpret_cast<StreamHandle>(&foreign);
    EXPECT_EQ(1, api().closeStream(&foreignSlot));
    // A refused close leaves the host's handle as it was instead of clearing it.
    EXPECT_EQ(reinterpret_cast<StreamHandle>(&foreign), foreignSlot);
    for (uint8_t byte : foreign.rest)
        ASSERT_EQ(0x5A, byte) << "the foreign stream was touched";
    EXPECT_TRUE(catcher.boxes().empty());
}

} // namespace
