/*
 * Checks the group rules that need no store. It covers whether a group opens with its member limit
 * lifted and whether it counts as limited, the order of the checks before a save and when the
 * duplicate scan runs, and how compareGroups sorts an edit into no change, a favourites-only
 * change or a content change.
 */
#include "zentorix/core/group/group_rules.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zentorix;
using namespace zentorix::core::group;
using zentorix::core::entry::DuplicateScan;

namespace {

// Only the year varies; the month-day word and the name are fixed.
GroupRecord dated(std::uint16_t year) {
    GroupRecord record{};
    record.regYear = year;
    record.regMonthDay = 0x0101;
    std::strcpy(record.name, "Sales");
    return record;
}

GroupStamp stamp(std::uint8_t unlimited) {
    GroupStamp value{};
    value.unlimited = unlimited;
    return value;
}

}  // namespace

TEST(GroupLimit, TheFlagAGroupOpensWith) {
    struct Case {
        bool newGroup;
        std::uint16_t year;
        std::uint8_t unlimited;
        bool lifted;
        bool limited;
    };
    // A new group opens lifted yet counts as limited. An existing group with the stamp's unlimited
    // byte 0 is lifted for 2003 and limited for 2004, and with the byte set it is lifted whatever
    // its year.
    for (const Case& c : {Case{true, 2026, 0, true, true}, Case{false, 2003, 0, true, false},
                          Case{false, 2004, 0, false, true}, Case{false, 2010, 1, true, false},
                          Case{false, 1999, 1, true, false}}) {
        EXPECT_EQ(limitLiftedAsOpened(c.newGroup, dated(c.year), stamp(c.unlimited)), c.lifted) << c.year;
        EXPECT_EQ(isLimited(dated(c.year), stamp(c.unlimited)), c.limited) << c.year;
    }
}

TEST(GroupChecks, RunInOrderAndStopAtTheFirstFailure) {
    struct Case {
        const char* what;
        bool lifted;
        const char* name;
        std::size_t members;
        DuplicateScan scan;
        GroupCheck expected;
        bool scanned;
    };
    const DuplicateScan none{};
    // The first field marks a failed scan and the second holds the duplicate's id.
    const DuplicateScan found{false, 16390};
    const DuplicateScan failed{true, 0};
    // The scan runs only once the limit and name checks pass, and a failed scan counts as a
    // duplicate. A single space counts as a name.
    for (const Case& c : {Case{"limited", false, "", 0, found, GroupCheck::LimitNotLifted, false},
                          Case{"no name", true, "", 3, none, GroupCheck::NameMissing, false},
                          Case{"duplicate", true, "Sales", 3, found, GroupCheck::Duplicate, true},
                          Case{"scan failed", true, "Sales", 3, failed, GroupCheck::Duplicate, true},
                          Case{"no members", true, "Sales", 0, none, GroupCheck::NoMembers, true},
                          Case{"passes", true, " ", 50, none, GroupCheck::Passed, true}}) {
        bool scanned = false;
        GroupCheck result = checkGroup(c.lifted, c.name, c.members, [&] {
            scanned = true;
            return c.scan;
        });
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(scanned, c.scanned) << c.what;
    }
}

TEST(GroupChanges, OnlyTheFavouritesListOrNothingOrTheContent) {
    GroupState opened{dated(2020), {5, 9, 12}, true};
    GroupState same = opened;
    EXPECT_EQ(compareGroups(opened, same), GroupChange::None);
    GroupState favourite = opened;
    favourite.record.favourite = 2;
    EXPECT_EQ(compareGroups(opened, favourite), GroupChange::FavouriteOnly);
    GroupState reordered = opened;
    // The same ids in another order count as a content change.
    reordered.members = {5, 12, 9};  // deleted and added again: at the end
    EXPECT_EQ(compareGroups(opened, reordered), GroupChange::Content);
    GroupState lifted = opened;
    lifted.limitLifted = false;
    EXPECT_EQ(compareGroups(opened, lifted), GroupChange::Content);
    // The reading change outweighs the favourite change made with it.
    GroupState renamed = favourite;
    std::strcpy(renamed.record.reading, "eigyo");
    EXPECT_EQ(compareGroups(opened, renamed), GroupChange::Content);
}
