/*
 * Checks that EditorSettings::writeAll stores what readAll later brings back, both through real
 * hive files and through RecordingProfile. Round trips write with one Registry, let it go, and
 * then read with a fresh one over the same HiveFolder. everyValueSet fills every field with a
 * non-default value, and expectSame compares the results field by field. The order test compares
 * the exact sequence of profile calls. The refusal tests make one write fail and then see which
 * later writes are skipped. newFileFlag is checked as a plain static function.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_test_support.h"
#include "zentorix/settings/editor_settings.h"

using namespace zentorix::settings;
using zentorix::platform::Hive;
using zentorix::platform::Registry;
using zentorix::platform::RegKey;

namespace {

// Passed to every readAll, so both sides of a round trip read with the same screen size.
constexpr ScreenSize kScreen{1920, 1080};

// Every value away from its default.
EditorSettings everyValueSet() {
    EditorSettings s;
    s.window.setRect(100, 50, 800, 600);
    s.currentLanguage = "English";
    s.displayItemCount = 12;
    for (std::size_t d = 0; d < 12; ++d) {
        s.displayItems[d] = static_cast<std::uint16_t>(d + 2);
        s.displayColumnWidths[d] = static_cast<std::uint16_t>(40 + d);
    }
    s.faxTypeReadMode = 1;
    s.printMode = 2;
    s.csvWriteMode = 3;
    s.csvImportErrorDisposal = 4;
    s.csvImportModeCount = 10;
    for (std::size_t d = 0; d < 10; ++d) {
        CsvImportMode& mode = s.csvImportModes[d];
        // Each name ends in bytes above the ASCII range, so the round trip also covers text that
        // is not plain ASCII.
        mode.name = "Mode " + std::to_string(d) + " \xE9\x9B\xBB\xE8\xA9\xB1";
        mode.fieldCount = 17;
        for (std::size_t j = 0; j < 17; ++j) mode.fieldCodes[j] = static_cast<std::uint16_t>(d * 100 + j);
    }
    s.searchHistoryCount = 10;
    for (std::size_t i = 0; i < 10; ++i) s.searchHistory[i] = "key " + std::to_string(i);
    s.sortColumn = 3;
    s.sortOrder = 0;
    s.newFile = 1;
    // Added as d, c, b, a, and each add goes to the front, so the list ends as a, b, c, d. The
    // replacement test relies on this order when it removes entries 3 and 1.
    s.recentFiles.add("/books/d.kdt");
    s.recentFiles.add("/books/c with spaces.kdt2");
    s.recentFiles.add("/books/b.kdt2");
    s.recentFiles.add("/books/a.kdt2");
    s.previewPages = 2;
    return s;
}

// When languageToo is false, currentLanguage is left out; the first round trip checks the language
// on its own instead.
void expectSame(const EditorSettings& a, const EditorSettings& b, bool languageToo) {
    EXPECT_EQ(a.window.posX, b.window.posX);
    EXPECT_EQ(a.window.posY, b.window.posY);
    EXPECT_EQ(a.window.sizeH, b.window.sizeH);
    EXPECT_EQ(a.window.sizeW, b.window.sizeW);
    if (languageToo) {
        EXPECT_EQ(a.currentLanguage, b.currentLanguage);
    }
    EXPECT_EQ(a.displayItemCount, b.displayItemCount);
    EXPECT_EQ(a.displayItems, b.displayItems);
    EXPECT_EQ(a.displayColumnWidths, b.displayColumnWidths);
    EXPECT_EQ(a.faxTypeReadMode, b.faxTypeReadMode);
    EXPECT_EQ(a.printMode, b.printMode);
    EXPECT_EQ(a.csvWriteMode, b.csvWriteMode);
    EXPECT_EQ(a.csvImportErrorDisposal, b.csvImportErrorDisposal);
    EXPECT_EQ(a.csvImportModeCount, b.csvImportModeCount);
    // Runs over every slot of csvImportModes, not just the counted ones, so unused slots must also
    // come back equal.
    for (std::size_t d = 0; d < a.csvImportModes.size(); ++d) {
        EXPECT_EQ(a.csvImportModes[d].name, b.csvImportModes[d].name) << d;
        EXPECT_EQ(a.csvImportModes[d].fieldCount, b.csvImportModes[d].fieldCount) << d;
        EXPECT_EQ(a.csvImportModes[d].fieldCodes, b.csvImportModes[d].fieldCodes) << d;
    }
    EXPECT_EQ(a.searchHistoryCount, b.searchHistoryCount);
    EXPECT_EQ(a.searchHistory, b.searchHistory);
    EXPECT_EQ(a.sortColumn, b.sortColumn);
    EXPECT_EQ(a.sortOrder, b.sortOrder);
    EXPECT_EQ(a.newFile, b.newFile);
    // All kCapacity slots are compared, empty ones included.
    for (std::size_t i = 0; i < RecentFileList::kCapacity; ++i) EXPECT_EQ(a.recentFiles[i], b.recentFiles[i]) << i;
    EXPECT_EQ(a.previewPages, b.previewPages);
}

}  // namespace

TEST(EditorSettingsWrite, EveryValueSurvivesASaveAndTheNextStart) {
    HiveFolder folder;
    const EditorSettings written = everyValueSet();
    {
        Registry registry(folder.hives());
        ASSERT_TRUE(written.writeAll(registry).ok());
    }
    Registry registry(folder.hives());
    EXPECT_EQ(registry.loadError(Hive::CurrentUser), "");
    EditorSettings read;
    read.readAll(registry, kScreen);
    expectSame(read, written, false);
    // The chosen language is kept for the next start.
    EXPECT_EQ(read.currentLanguage, "English");
    EXPECT_EQ(registry.openKey(Hive::CurrentUser, std::string(kSettingsRoot) + "\\Language").readString("CurLang"),
              "English");
}

// Reading from empty hives gives the first-start values. Writing them and reading again must give
// the same values, language included.
TEST(EditorSettingsWrite, TheFirstStartStateSurvivesASaveUnchanged) {
    HiveFolder folder;
    EditorSettings first;
    {
        Registry registry(folder.hives());
        first.readAll(registry, kScreen);
        ASSERT_TRUE(first.writeAll(registry).ok());
    }
    Registry registry(folder.hives());
    EditorSettings second;
    second.readAll(registry, kScreen);
    expectSame(second, first, true);
    EXPECT_EQ(second.sortColumn, -1);  // stored as 0xFFFFFFFF, read back as -1
}

TEST(EditorSettingsWrite, TheWriteOrder) {
    HiveFolder folder;
    Registry registry(folder.hives());
    EditorSettings settings;
    settings.window.setRect(10, 20, 300, 200);
    settings.displayItemCount = 2;
    settings.displayItems = {2, 5};
    settings.displayColumnWidths = {100, 0};
    settings.csvImportModeCount = 1;
    settings.csvImportModes[0].name = "Dev";
    settings.csvImportModes[0].fieldCount = 2;
    settings.searchHistoryCount = 1;
    settings.searchHistory[0] = "Sato";
    settings.recentFiles.add("/a.kdt2");
    settings.currentLanguage = "Japanese";
    // Wrapping the root key logs each write and delete in call order, as "write
    // Section/Entry=value" or "delete Section/Entry".
    RecordingProfile profile(registry.createKey(Hive::CurrentUser, kSettingsRoot));
    settings.writeAll(profile);
    // setRect(10, 20, 300, 200) appears as 1010, 1020, 1200 and 1300: each stored window value is
    // 1000 above the one set, with the third argument in SizeW and the fourth in SizeH. Display
    // items use names counted from 0, while search keys start at key1. The unset sort values go
    // out as 4294967295, which is -1 seen as an unsigned 32-bit value. One recent file is written,
    // File2 to File4 are deleted, and no PreviewPages write is expected.
    const std::vector<std::string> expected{
        "write FaxWinSts/PosX=1010",
        "write FaxWinSts/PosY=1020",
        "write FaxWinSts/SizeH=1200",
        "write FaxWinSts/SizeW=1300",
        "write Language/CurLang=\"Japanese\"",
        "write DispMember/DispNum=2",
        "write DispMember/DispInfo0=2",
        "write DispMember/DispCol0=100",
        "write DispMember/DispInfo1=5",
        "write DispMember/DispCol1=0",
        "write FaxType/CurFaxType=0",
        "write PrintKind/PrintMode=0",
        "write ReadCSV/Num=1",
        "write ReadCSV/ReadName_0=\"Dev\"",
        "write ReadCSV/ReadNum_0=2",
        "write ReadCSV/ReadInfo_0_0=2",
        "write ReadCSV/ReadInfo_0_1=5",
        "write CSVWriteKind/WriteMode=0",
        "write ReadMode/ErrDispose=0",
        "write SearchKey/KeyNum=1",
        "write SearchKey/key1=\"Sato\"",
        "write SortBy/Column=4294967295",
        "write SortBy/Order=4294967295",
        "write Others/NewFile=0",
        "write Recent File List/File1=\"/a.kdt2\"",
        "delete Recent File List/File2",
        "delete Recent File List/File3",
        "delete Recent File List/File4",
    };
    EXPECT_EQ(profile.calls, expected);
}

TEST(EditorSettingsWrite, ARefusedLeadingValueSkipsTheRestOfItsSection) {
    struct Case {
        const char* refused;
        std::vector<std::string> notWritten;
        std::vector<std::string> stillWritten;
    };
    // Each case names the refused write, the writes that must then not be attempted, and later
    // writes that must still be attempted. Refusing PosX or PosY skips only the rest of FaxWinSts.
    // The PosY case also shows that PosX, written before it, was attempted.
    const Case cases[] = {
        {"FaxWinSts/PosX", {"FaxWinSts/PosY", "FaxWinSts/SizeH", "FaxWinSts/SizeW"}, {"Language/CurLang"}},
        {"FaxWinSts/PosY", {"FaxWinSts/SizeH", "FaxWinSts/SizeW"}, {"FaxWinSts/PosX"}},
        {"DispMember/DispNum", {"DispMember/DispInfo0", "DispMember/DispCol0"}, {"FaxType/CurFaxType"}},
        {"SortBy/Column", {"SortBy/Order"}, {"Others/NewFile"}},
        // The import modes' count does not guard them.
        {"ReadCSV/Num", {}, {"ReadCSV/ReadName_0", "ReadCSV/ReadInfo_0_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        HiveFolder folder;
        Registry registry(folder.hives());
        EditorSettings settings;
        // One import mode is set, so the ReadCSV case has a mode to write past the refused count.
        settings.csvImportModeCount = 1;
        RecordingProfile profile(registry.createKey(Hive::CurrentUser, kSettingsRoot));
        profile.refused.insert(c.refused);
        settings.writeAll(profile);
        // Matches the "write Name=" prefix of a logged call. rfind at position 0 is a starts-with
        // test, and the "=" stops one name from matching a longer one.
        auto attempted = [&](const std::string& name) {
            for (const std::string& call : profile.calls) {
                if (call.rfind("write " + name + "=", 0) == 0) return true;
            }
            return false;
        };
        // The refused write itself is still logged, because RecordingProfile records a call before
        // it checks refused.
        EXPECT_TRUE(attempted(c.refused));
        for (const std::string& name : c.notWritten) EXPECT_FALSE(attempted(name)) << name;
        for (const std::string& name : c.stillWritten) EXPECT_TRUE(attempted(name)) << name;
    }
}

// Four files are written first. The list is then read back, cut to two and written again, and the
// stored list must shrink to the same two.
TEST(EditorSettingsWrite, RecentFilesReplaceTheStoredListAndPreviewPagesOnlyWhenSet) {
    HiveFolder folder;
    Registry registry(folder.hives());
    EditorSettings many = everyValueSet();
    ASSERT_TRUE(many.writeAll(registry).ok());

    EditorSettings fewer;
    fewer.readAll(registry, kScreen);
    // Removing index 3 before index 1 keeps the second index valid. From a, b, c, d, removing d
    // and then b leaves a and c, stored as File1 and File2.
    fewer.recentFiles.remove(3);
    fewer.recentFiles.remove(1);
    fewer.previewPages = 0;
    ASSERT_TRUE(fewer.writeAll(registry).ok());

    Registry reread(folder.hives());
    RegKey recent = reread.openKey(Hive::CurrentUser, std::string(kSettingsRoot) + "\\Recent File List");
    ASSERT_EQ(recent.values().size(), 2u);
    EXPECT_EQ(recent.readString("File1"), "/books/a.kdt2");
    EXPECT_EQ(recent.readString("File2"), "/books/c with spaces.kdt2");
    EXPECT_FALSE(recent.readValue("File3").has_value());
    // 0 means the preview's own choice and is not written: the stored 2 stays.
    EXPECT_EQ(reread.openKey(Hive::CurrentUser, std::string(kSettingsRoot) + "\\Settings").readDword("PreviewPages"),
              2u);
}

// writeAll must return a result whose ok() is false when the Registry under it cannot save.
TEST(EditorSettingsWrite, WritingThroughTheRegistryReportsASaveThatFailed) {
    Registry registry(zentorix::platform::HivePaths{"", ""});
    EditorSettings settings;
    EXPECT_FALSE(settings.writeAll(registry).ok());
}

// The flag is 1 when the first path is empty or equals the second path, and 0 for a different
// first path.
TEST(EditorSettingsWrite, TheNewFileFlag) {
    EXPECT_EQ(EditorSettings::newFileFlag("", "/tmp/zentorix-1000/tel1.tmp"), 1u);
    EXPECT_EQ(EditorSettings::newFileFlag("/tmp/zentorix-1000/tel1.tmp", "/tmp/zentorix-1000/tel1.tmp"), 1u);
    EXPECT_EQ(EditorSettings::newFileFlag("/home/u/book.kdt2", "/tmp/zentorix-1000/tel1.tmp"), 0u);
}
