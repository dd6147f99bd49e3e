/*
 * Tests the add and remove rules of RecentFileList. Also tests the list-control helpers that name
 * and format header and sort entries and write them under ListControls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_test_support.h"
#include "zentorix/settings/list_controls.h"
#include "zentorix/settings/recent_file_list.h"

using namespace zentorix::settings;
using zentorix::platform::Hive;
using zentorix::platform::Registry;

namespace {
// Copies list[0] up to list[size() - 1]. The removal test gets four entries here, two of them
// empty, so size() counts empty slots too.
std::vector<std::string> entries(const RecentFileList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
    return out;
}
}  // namespace

TEST(RecentFileList, AddMovesToTheFrontAndKeepsFour) {
    RecentFileList list;
    for (const char* path : {"/a", "/b", "/c", "/d"}) list.add(path);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"/d", "/c", "/b", "/a"}));
    list.add("/b");  // already listed: moves up, nothing falls off
    EXPECT_EQ(entries(list), (std::vector<std::string>{"/b", "/d", "/c", "/a"}));
    list.add("/e");  // new: the oldest falls off
    EXPECT_EQ(entries(list), (std::vector<std::string>{"/e", "/b", "/d", "/c"}));
    list.add("/E");  // another file on Linux
    EXPECT_EQ(entries(list), (std::vector<std::string>{"/E", "/e", "/b", "/d"}));
    // Passes a reference into the list itself. /d still ends up at the front intact, although
    // adding shifts the entries that reference points into.
    list.add(list[3]);  // a view of its own entry
    EXPECT_EQ(entries(list), (std::vector<std::string>{"/d", "/E", "/e", "/b"}));
    // An empty path is ignored, and the front entry stays /d.
    list.add("");
    EXPECT_EQ(list[0], "/d");
}

TEST(RecentFileList, RemoveClosesTheGap) {
    RecentFileList list;
    for (const char* path : {"/a", "/b", "/c"}) list.add(path);
    list.remove(0);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"/b", "/a", "", ""}));
    // An out-of-range remove does nothing. value() gives an empty text for an index past the end.
    list.remove(7);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"/b", "/a", "", ""}));
    EXPECT_EQ(list.value(1), "/a");
    EXPECT_EQ(list.value(9), "");
}

TEST(ListControls, EntryNamesAndTexts) {
    // The control id becomes eight upper-case hex digits: 0x41A becomes 0000041A.
    EXPECT_EQ(listHeaderEntry(0x41A), "Header:0000041A");
    EXPECT_EQ(listSortEntry(0xABCDEF12), "Sort:ABCDEF12");
    EXPECT_EQ(formatListHeader({{"Name", 120, ColumnAlignment::Left},
                                {"Fax", 100, ColumnAlignment::Right},
                                {"Mark", 20, ColumnAlignment::Centre}}),
              "Name:120:L,Fax:100:R,Mark:20:C");
    EXPECT_EQ(formatListHeader({}), "");
    // Column indexes are joined by commas, with D after a column whose flag is true.
    EXPECT_EQ(formatListSort({{0, false}, {2, true}}), "0,2D");
    EXPECT_EQ(formatListSort({{1, true}}), "1D");
}

TEST(ListControls, WrittenUnderTheirSection) {
    HiveFolder folder;
    Registry registry(folder.hives());
    RegistryProfile profile(registry.currentUserKey(kSettingsRoot));
    // 1050 is 0x41A, so this header lands in Header:0000041A.
    ASSERT_TRUE(writeListControlHeader(profile, 1050, {{"Name", 120, ColumnAlignment::Left}}));
    ASSERT_TRUE(writeListControlSort(profile, 1050, {{0, true}}));
    auto key = registry.openKey(Hive::CurrentUser, std::string(kSettingsRoot) + "\\ListControls");
    EXPECT_EQ(key.readString("Header:0000041A"), "Name:120:L");
    // Looked up in lower case, because the entry names compare without case.
    EXPECT_EQ(key.readString("sort:0000041a"), "0D");
}
