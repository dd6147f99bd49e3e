/*
 * Checks the id tables. Every command id and string id is unique, and no string takes a command's
 * value. The import-mode and recent-file ranges are tested on both sides of their bounds, with
 * import modes running from 32786 to 32795. Captions for favourites lists 1 and 5 map to their
 * strings, and each key string in kCommandKeys is distinct.
 */
#include <gtest/gtest.h>

#include <set>

#include "zentorix/ids/command_id.h"
#include "zentorix/ids/command_keys.h"
#include "zentorix/ids/string_id.h"

namespace zentorix {
namespace {

TEST(Ids, CommandAndStringIdsAreUniqueAndDisjoint) {
    std::set<int> commands;
    for (CommandId id : kAllCommandIds) commands.insert(toInt(id));
    EXPECT_EQ(commands.size(), kAllCommandIds.size());

    std::set<int> strings;
    for (StringId id : kAllStringIds) {
        strings.insert(toInt(id));
        // A command's prompt shares the command's id; no other text may take one.
        EXPECT_FALSE(commands.contains(toInt(id))) << toInt(id);
    }
    EXPECT_EQ(strings.size(), kAllStringIds.size());
}

TEST(Ids, RangesOfImportModesAndRecentFiles) {
    EXPECT_EQ(toInt(importModeCommand(0)), 32786);
    EXPECT_EQ(importModeCommand(9), CommandId::FileImportMode10);
    EXPECT_TRUE(isImportModeCommand(32795));
    EXPECT_FALSE(isImportModeCommand(32796));
    EXPECT_FALSE(isImportModeCommand(32785));

    // The recent-file index counts from 0, so 3 gives the fourth recent file.
    EXPECT_EQ(recentFileCommand(3), CommandId::FileRecent4);
    EXPECT_TRUE(isRecentFileCommand(57619));
    EXPECT_FALSE(isRecentFileCommand(57620));
    EXPECT_FALSE(isRecentFileCommand(57615));

    EXPECT_EQ(favouritesListCaption(1), StringId::FavouritesList1Caption);
    EXPECT_EQ(favouritesListCaption(5), StringId::FavouritesList5Caption);
}

TEST(Ids, EveryKeyOfTheKeyTableIsDistinct) {
    std::set<std::string_view> keys;
    // insert().second is false on a repeat, so the failure names the repeated key.
    for (const CommandKey& key : kCommandKeys) EXPECT_TRUE(keys.insert(key.keys).second) << key.keys;
}

}  // namespace
}  // namespace zentorix
