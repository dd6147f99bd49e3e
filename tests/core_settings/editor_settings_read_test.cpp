/*
 * Tests EditorSettings::readAll, which fills the editor's settings for a given screen size from a
 * registry profile under kSettingsRoot, one section per group of values. Each test writes a few
 * values into a fresh registry held in a HiveFolder, then checks the defaults for everything
 * absent, the clamping of counts to their tables, the window placement rules, and the exact order
 * of reads through a recording profile. A value of the wrong type reads as absent, and readAll
 * replaces any state the object held before.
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

// All window expectations below are traced against this screen.
constexpr ScreenSize kScreen{1920, 1080};

// The tests call this twice for one section and expect both values back, so a second call must
// reach the same key.
RegKey section(Registry& registry, const std::string& name) {
    return registry.createKey(Hive::CurrentUser, std::string(kSettingsRoot) + "\\" + name);
}

EditorSettings readFrom(Registry& registry, ScreenSize screen = kScreen) {
    EditorSettings settings;
    settings.readAll(registry, screen);
    return settings;
}

}  // namespace

TEST(EditorSettingsRead, AnEmptyRegistryGivesTheFirstStartState) {
    HiveFolder folder;
    Registry registry(folder.hives());
    EditorSettings settings = readFrom(registry);

    // Two thirds of the screen each way, centred.
    EXPECT_EQ(settings.window.width(), 1280);
    // The default 1280 x 720 is placed at (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
    EXPECT_EQ(settings.window.height(), 720);
    EXPECT_EQ(settings.window.left(), 320);
    EXPECT_EQ(settings.window.top(), 180);
    // Name, nickname, fax number, company 1, sharing the width.
    EXPECT_EQ(settings.displayItemCount, 4);
    EXPECT_EQ((std::vector<std::uint16_t>(settings.displayItems.begin(), settings.displayItems.begin() + 4)),
              (std::vector<std::uint16_t>{2, 3, 5, 4}));
    // Column widths default to zero; the array has twelve entries, the cap that DispNum is held to
    // below.
    EXPECT_EQ(settings.displayColumnWidths, (std::array<std::uint16_t, 12>{}));
    // No import modes offered, but each holds the two default fields.
    EXPECT_EQ(settings.csvImportModeCount, 0);
    // Modes beyond the stored count keep these defaults, codes 2 and 5.
    for (const CsvImportMode& mode : settings.csvImportModes) {
        EXPECT_EQ(mode.name, "");
        EXPECT_EQ(mode.fieldCount, 2);
        EXPECT_EQ(mode.fieldCodes[0], 2);
        EXPECT_EQ(mode.fieldCodes[1], 5);
    }
    EXPECT_EQ(settings.searchHistoryCount, 0);
    // -1 in both sort values means no sort column and no order.
    EXPECT_EQ(settings.sortColumn, -1);
    EXPECT_EQ(settings.sortOrder, -1);
    EXPECT_EQ(settings.currentLanguage, "");  // none stored: the locale decides
    EXPECT_EQ(settings.faxTypeReadMode, 0);
    EXPECT_EQ(settings.printMode, 0);
    EXPECT_EQ(settings.csvWriteMode, 0);
    EXPECT_EQ(settings.csvImportErrorDisposal, 0);
    EXPECT_EQ(settings.newFile, 0u);
    EXPECT_EQ(settings.previewPages, 0u);
    EXPECT_EQ(settings.startupFilePath(), "");  // an unnamed document
}

TEST(EditorSettingsRead, WindowPlacementRules) {
    // Stored figures are offset by 1000: left = PosX - 1000, top = PosY - 1000, width = SizeW -
    // 1000 and height = SizeH - 1000, so the first case is 800 by 600 at (100, 50).
    struct Case {
        const char* what;
        std::uint16_t posX, posY, sizeH, sizeW;
        int left, top, width, height;
    };
    // Screen 1920 x 1080; the default size is 1280 x 720.
    const Case cases[] = {
        {"fits: kept", 1100, 1050, 1600, 1800, 100, 50, 800, 600},
        {"sizes reset and no longer fitting: centred", 1700, 1000, 1600, 2921, 320, 180, 1280, 720},
        {"PosX 900, partly off the left edge: centred", 900, 1050, 1600, 1800, 560, 240, 800, 600},
        {"PosY 999: centred", 1100, 999, 1600, 1800, 560, 240, 800, 600},
        {"right edge on the screen's edge: centred", 2120, 1050, 1600, 1800, 560, 240, 800, 600},
        {"right edge one pixel inside: kept", 2119, 1050, 1600, 1800, 1119, 50, 800, 600},
        {"bottom edge beyond the screen: centred", 1100, 1481, 1600, 1800, 560, 240, 800, 600},
        {"SizeW wider than the screen + 1000: both sizes reset", 1000, 1000, 1600, 2921, 0, 0, 1280, 720},
        {"SizeW as wide as the screen + 1000: kept", 1000, 1000, 1600, 2920, 0, 240, 1920, 600},
        {"SizeH taller than the screen + 1000: both sizes reset", 1000, 1000, 2081, 1800, 0, 0, 1280, 720},
        {"SizeH below 50: reset", 1000, 1000, 49, 1800, 0, 0, 1280, 720},
        {"SizeW 500, a negative width: reset", 1000, 1000, 1600, 500, 0, 0, 1280, 720},
        {"a height of 49 pixels: reset", 1000, 1000, 1049, 1800, 0, 0, 1280, 720},
        {"a height of 50 pixels: kept", 1000, 1000, 1050, 1800, 0, 0, 800, 50},
    };
    // Both sizes reset to 1280 x 720 when the width is negative or wider than 1920, or the height
    // is under 50 or taller than 1080. The window is then centred when its left or top is
    // negative, its right edge reaches 1920, or its bottom passes 1080. PosX 2120 gives left 1120
    // and right edge 1920, so it is centred at (1920 - 800) / 2 = 560, (1080 - 600) / 2 = 240; the
    // SizeW 2920 case centres to left 0 the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HiveFolder folder;
        Registry registry(folder.hives());
        RegKey key = section(registry, "FaxWinSts");
        key.writeDword("PosX", c.posX);
        key.writeDword("PosY", c.posY);
        key.writeDword("SizeH", c.sizeH);
        key.writeDword("SizeW", c.sizeW);
        EditorSettings settings = readFrom(registry);
        EXPECT_EQ(settings.window.left(), c.left);
        EXPECT_EQ(settings.window.top(), c.top);
        EXPECT_EQ(settings.window.width(), c.width);
        EXPECT_EQ(settings.window.height(), c.height);
    }
}

TEST(EditorSettingsRead, WindowFiguresAreReadAsSixteenBits) {
    HiveFolder folder;
    Registry registry(folder.hives());
    RegKey key = section(registry, "FaxWinSts");
    // Only the low 16 bits count: 0x10000 + 1100 reads as 1100, giving left 100, and PosY gives
    // top 50 the same way.
    key.writeDword("PosX", 0x10000 + 1100);
    key.writeDword("PosY", 0x10000 + 1050);
    key.writeDword("SizeH", 1600);
    key.writeDword("SizeW", 1800);
    EditorSettings settings = readFrom(registry);
    EXPECT_EQ(settings.window.left(), 100);
    EXPECT_EQ(settings.window.top(), 50);
}

TEST(EditorSettingsRead, AWindowLeftOfTheScreenIsStoredAndThenCentred) {
    WindowPlacement placement;
    // setRect stores the same 1000 offset, so a left of -300 is kept as PosX 700 and read back
    // unchanged; only fitToScreen centres it, at (1920 - 800) / 2 = 560.
    placement.setRect(-300, 20, 800, 600);
    EXPECT_EQ(placement.posX, 700);
    EXPECT_EQ(placement.left(), -300);
    EXPECT_EQ(placement.sizeW, 1800);
    placement.fitToScreen(kScreen);
    EXPECT_EQ(placement.left(), 560);
    EXPECT_EQ(placement.width(), 800);
}

TEST(EditorSettingsRead, MissingDisplayItemsBecomeCodeZeroWithoutWidth) {
    HiveFolder folder;
    Registry registry(folder.hives());
    RegKey key = section(registry, "DispMember");
    // Three items are counted but only the first is stored, and readAll does not fill in the gaps
    // with other codes.
    key.writeDword("DispNum", 3);
    key.writeDword("DispInfo0", 5);
    key.writeDword("DispCol0", 120);
    EditorSettings settings = readFrom(registry);
    EXPECT_EQ(settings.displayItemCount, 3);
    EXPECT_EQ(settings.displayItems[0], 5);
    EXPECT_EQ(settings.displayColumnWidths[0], 120);
    for (int column : {1, 2}) {
        EXPECT_EQ(settings.displayItems[column], 0);
        EXPECT_EQ(settings.displayColumnWidths[column], 0);
    }
}

TEST(EditorSettingsRead, CountsAreHeldToTheirTables) {
    HiveFolder folder;
    Registry registry(folder.hives());
    // Every count is clamped rather than rejected: 40 items to 12, 11 history texts to 10, the
    // all-ones mode count to 10 and 18 fields to 17, whose last index, 16, is still read.
    section(registry, "DispMember").writeDword("DispNum", 40);
    section(registry, "SearchKey").writeDword("KeyNum", 11);
    RegKey csv = section(registry, "ReadCSV");
    csv.writeDword("Num", 0xFFFFFFFF);
    csv.writeDword("ReadNum_0", 18);
    csv.writeDword("ReadInfo_0_16", 9);
    csv.writeDword("ReadInfo_0_17", 9);
    EditorSettings settings = readFrom(registry);
    EXPECT_EQ(settings.displayItemCount, 12);
    EXPECT_EQ(settings.searchHistoryCount, 10);
    EXPECT_EQ(settings.csvImportModeCount, 10);
    EXPECT_EQ(settings.csvImportModes[0].fieldCount, 17);
    EXPECT_EQ(settings.csvImportModes[0].fieldCodes[16], 9);
}

TEST(EditorSettingsRead, ImportModesSearchHistorySortAndFlags) {
    HiveFolder folder;
    Registry registry(folder.hives());
    RegKey csv = section(registry, "ReadCSV");
    csv.writeDword("Num", 2);
    // 45 characters, kanji among them: cut after the 41st, never inside one.
    std::string longName = "\xE9\x9B\xBB\xE8\xA9\xB1" + std::string(43, 'x');
    csv.writeString("ReadName_0", longName);
    csv.writeDword("ReadNum_0", 3);
    for (int j = 0; j < 3; ++j) csv.writeDword("ReadInfo_0_" + std::to_string(j), 10 + j);
    csv.writeString("ReadName_1", "Device");
    RegKey search = section(registry, "SearchKey");
    // KeyNum limits the texts read to Key1 and Key2, so key3 stays out of the history.
    search.writeDword("KeyNum", 2);
    search.writeString("key1", "Tanaka");  // written lower case, read as "Key1"
    search.writeString("key2", "Suzuki");
    search.writeString("key3", "not counted");
    section(registry, "SortBy").writeDword("Column", 2);
    section(registry, "SortBy").writeDword("Order", 0);
    section(registry, "Language").writeString("CurLang", "English");
    section(registry, "FaxType").writeDword("CurFaxType", 1);
    section(registry, "PrintKind").writeDword("PrintMode", 2);
    section(registry, "CSVWriteKind").writeDword("WriteMode", 3);
    section(registry, "ReadMode").writeDword("ErrDispose", 4);
    section(registry, "Settings").writeDword("PreviewPages", 2);

    EditorSettings settings = readFrom(registry);
    EXPECT_EQ(settings.csvImportModeCount, 2);
    EXPECT_EQ(settings.csvImportModes[0].name, "\xE9\x9B\xBB\xE8\xA9\xB1" + std::string(39, 'x'));
    EXPECT_EQ(settings.csvImportModes[0].fieldCount, 3);
    EXPECT_EQ(settings.csvImportModes[0].fieldCodes[2], 12);
    // A mode inside the stored count is read even when its values are missing, so mode 1 gets a
    // field count of zero instead of the two default fields.
    EXPECT_EQ(settings.csvImportModes[1].name, "Device");
    EXPECT_EQ(settings.csvImportModes[1].fieldCount, 0);  // no "ReadNum_1" stored
    EXPECT_EQ(settings.searchHistoryCount, 2);
    EXPECT_EQ(settings.searchHistory[0], "Tanaka");
    EXPECT_EQ(settings.searchHistory[1], "Suzuki");
    EXPECT_EQ(settings.searchHistory[2], "");
    EXPECT_EQ(settings.sortColumn, 2);
    EXPECT_EQ(settings.sortOrder, 0);
    EXPECT_EQ(settings.currentLanguage, "English");
    EXPECT_EQ(settings.faxTypeReadMode, 1);
    EXPECT_EQ(settings.printMode, 2);
    EXPECT_EQ(settings.csvWriteMode, 3);
    EXPECT_EQ(settings.csvImportErrorDisposal, 4);
    EXPECT_EQ(settings.previewPages, 2u);
}

TEST(EditorSettingsRead, TheStartupFileFollowsNewFileAndFile1) {
    HiveFolder folder;
    Registry registry(folder.hives());
    RegKey recent = section(registry, "Recent File List");
    recent.writeString("File1", "/home/u/books/office.kdt2");
    recent.writeString("File2", "/home/u/books/home.kdt2");
    EditorSettings named = readFrom(registry);
    EXPECT_EQ(named.startupFilePath(), "/home/u/books/office.kdt2");
    EXPECT_EQ(named.recentFiles[1], "/home/u/books/home.kdt2");
    EXPECT_EQ(named.recentFiles[2], "");

    // NewFile 1 makes the editor start with an unnamed document, while the recent list stays as it
    // was read.
    section(registry, "Others").writeDword("NewFile", 1);
    EditorSettings unnamed = readFrom(registry);
    EXPECT_EQ(unnamed.newFile, 1u);
    EXPECT_EQ(unnamed.startupFilePath(), "");
    EXPECT_EQ(unnamed.recentFiles[0], "/home/u/books/office.kdt2");  // still listed
}

TEST(EditorSettingsRead, AValueOfAnotherTypeCountsAsAbsent) {
    HiveFolder folder;
    Registry registry(folder.hives());
    // A string where a DWORD is expected and a DWORD where a string is expected both leave the
    // defaults, -1 and empty.
    section(registry, "SortBy").writeString("Column", "3");
    section(registry, "SearchKey").writeDword("KeyNum", 1);
    section(registry, "SearchKey").writeDword("Key1", 7);
    EditorSettings settings = readFrom(registry);
    EXPECT_EQ(settings.sortColumn, -1);
    EXPECT_EQ(settings.searchHistory[0], "");
}

TEST(EditorSettingsRead, ReadingResetsEarlierInMemoryState) {
    HiveFolder folder;
    Registry registry(folder.hives());
    EditorSettings settings;
    // Counts and texts set by hand are replaced by the defaults an empty registry gives, so
    // readAll can be called again on an object already in use.
    settings.csvImportModeCount = 3;
    settings.displayItemCount = 1;
    settings.searchHistory[0] = "old";
    settings.readAll(registry, kScreen);
    EXPECT_EQ(settings.csvImportModeCount, 0);
    EXPECT_EQ(settings.displayItemCount, 4);
    EXPECT_EQ(settings.searchHistory[0], "");
}

TEST(EditorSettingsRead, TheReadOrder) {
    HiveFolder folder;
    Registry registry(folder.hives());
    RegKey root = registry.createKey(Hive::CurrentUser, kSettingsRoot);
    // Values are written through RegistryProfile before recording starts, so only readAll's reads
    // are listed.
    RegistryProfile(root).writeInt("SearchKey", "KeyNum", 1);
    RegistryProfile(root).writeInt("ReadCSV", "Num", 1);
    RegistryProfile(root).writeInt("ReadCSV", "ReadNum_0", 1);
    RecordingProfile profile(root);
    EditorSettings settings;
    settings.readAll(profile, kScreen);
    // Reads depend on the counts: KeyNum 1 reads only Key1, ReadNum_0 1 reads only ReadInfo_0_0,
    // and with no DispNum no DispInfo or DispCol value is read, while all four recent file entries
    // are read although none exists.
    const std::vector<std::string> expected{
        "read FaxWinSts/PosX",         "read FaxWinSts/PosY",
        "read FaxWinSts/SizeH",        "read FaxWinSts/SizeW",
        "read SearchKey/KeyNum",       "read SearchKey/Key1",
        "read Language/CurLang",       "read ReadCSV/Num",
        "read ReadCSV/ReadName_0",     "read ReadCSV/ReadNum_0",
        "read ReadCSV/ReadInfo_0_0",   "read ReadMode/ErrDispose",
        "read PrintKind/PrintMode",    "read SortBy/Column",
        "read SortBy/Order",           "read DispMember/DispNum",
        "read CSVWriteKind/WriteMode", "read FaxType/CurFaxType",
        "read Others/NewFile",         "read Recent File List/File1",
        "read Recent File List/File2", "read Recent File List/File3",
        "read Recent File List/File4", "read Settings/PreviewPages",
    };
    EXPECT_EQ(profile.calls, expected);
}
