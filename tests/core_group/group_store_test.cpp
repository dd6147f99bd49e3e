/*
 * Runs the group store functions against a real store file. Each test creates a database, fills it
 * through fillOpenStore(60, 0, 0) and keeps it open, and groups are written straight through the
 * linked TL_ functions. readGroup, its GroupTable variant, saveGroup, findDuplicateGroup,
 * listGroups and applyGroupChoice are then checked through a StoreApi pointing at the same
 * functions, at times with one function swapped for one that fails. A PhonebookDocument over that
 * api holds the pending and deferred deletions that saveGroup and the readers consult.
 */
#include "zentorix/core/group/group_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include "zentorix/core/group/group_choice.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/test_support/quiet_host.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::core::group;

namespace {

constexpr std::uint16_t kVersion = 0x5100;

// Each function named in store_functions.inc becomes a member set to the address of the linked
// function of that name. This api therefore calls the same library as the direct TL_ calls in
// these tests.
StoreApi linkedStore() {
    StoreApi store;
#define ZENTORIX_STORE_FUNCTION(name) store.name = &::name;
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
    return store;
}

using zentorix::testing::QuietHost;

GroupRecord groupRecord(const char* name, const char* reading, std::uint16_t year) {
    GroupRecord record{};
    std::strcpy(record.name, name);
    std::strcpy(record.reading, reading);
    record.regYear = year;
    record.regMonthDay = 0x0305;
    return record;
}

// Returns 0 on any failure, which the tests assert against. Groups are written with the unlimited
// byte set to 1 unless a test passes 0.
std::uint16_t writeGroup(const GroupRecord& record, const std::vector<std::uint16_t>& members,
                         std::uint8_t unlimited = 1) {
    std::uint16_t id = 0;
    if (TL_writeGroup(&record, &id, static_cast<std::uint16_t>(members.size()), members.data(), kVersion, unlimited,
                      0) != TL_OK) {
        return 0;
    }
    return id;
}

// The members of a group as the store hands them out.
std::vector<std::uint16_t> membersOf(std::uint16_t groupId) {
    std::vector<std::uint16_t> members;
    StoreApi store = linkedStore();
    GroupReader reader(store, groupId);
    EntrySummary member{};
    while (reader.readMember(member) == TL_OK) members.push_back(member.entryId);
    return members;
}

class GroupStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_EQ(TL_createDataBase(scratch.file("groups.kdt2").c_str()), TL_OK);
        // The store stays open from here until TearDown, and every group in a test is written into
        // it.
        ASSERT_TRUE(test_support::fillOpenStore(60, 0, 0));
    }
    void TearDown() override { TL_closeDataBase(1, kVersion); }

    test_support::ScratchDir scratch;
    StoreApi store = linkedStore();
    zentorix::testing::ScriptedPrompt prompt;
    QuietHost host;
    // Text ids are shown as plain numbers, and the work path is left empty.
    PhonebookDocument document{store, prompt, host, [](int id) { return QString::number(id); }, kVersion, QString()};
};

}  // namespace

// A damaged group can claim any number of members; the sheet holds 5,000.
TEST_F(GroupStore, AGroupNamingMoreMembersThanTheSheetHoldsIsNotOpened) {
    struct Case {
        std::size_t members;
        bool opens;
    };
    // The group repeats entry 1, so only the count decides. At kMemberCapacity the group opens
    // with every repeat kept; one more, and the read stops at the member step.
    for (const Case& c : {Case{kMemberCapacity, true}, Case{kMemberCapacity + 1, false}}) {
        const std::vector<std::uint16_t> repeated(c.members, 1);
        const std::uint16_t id = writeGroup(groupRecord("Damaged", "", 2001), repeated);
        ASSERT_NE(id, 0);
        GroupRead read = readGroup(store, id, {});
        EXPECT_EQ(read.group.has_value(), c.opens) << c.members;
        if (read.group) {
            EXPECT_EQ(read.group->members.size(), c.members);
        } else {
            EXPECT_EQ(read.failedStep, GroupReadStep::Member);
        }
    }
}

TEST_F(GroupStore, AnUnreadableGroupIsNotOpenedAtAll) {
    // 16385 + 40 is a group id never written here, so the read fails at the open step. A failing
    // TL_readGroupData stops it at the data step instead.
    EXPECT_EQ(readGroup(store, 16385 + 40, {}).failedStep, GroupReadStep::Open);
    const std::uint16_t id = writeGroup(groupRecord("Sales", "", 2020), {1, 2, 3});
    StoreApi broken = store;
    broken.TL_readGroupData = [](GroupRecord*, GroupStamp*) -> std::int16_t { return TL_ERR_GENERAL; };
    GroupRead read = readGroup(broken, id, {});
    EXPECT_FALSE(read.group);
    EXPECT_EQ(read.failedStep, GroupReadStep::Data);
}

TEST_F(GroupStore, MembersWaitingForDeletionAreDroppedAndTheLimitFlagIsRead) {
    // Written with the unlimited byte 0 and the year 2020, so it opens with the limit not lifted.
    const std::uint16_t limited = writeGroup(groupRecord("Sales", "", 2020), {4, 5, 6}, 0);
    // Entry 5 is pending deletion and is left out of the members.
    GroupRead read = readGroup(store, limited, [](std::uint16_t id) { return id == 5; });
    ASSERT_TRUE(read.group);
    EXPECT_EQ(read.group->members, (std::vector<std::uint16_t>{4, 6}));
    EXPECT_FALSE(read.group->limitLifted);
    EXPECT_EQ(read.group->record.memberCount, 4);
}

TEST_F(GroupStore, ASavedGroupLosesMembersWhoseEntriesAreDeleted) {
    // Entry 2 is deleted before the group is written, so the group names it, and readGroup still
    // lists it.
    ASSERT_EQ(TL_delKojin(2), TL_OK);
    // Written after the delete, the group names the deleted entry.
    const std::uint16_t id = writeGroup(groupRecord("Sales", "eigyo", 2020), {1, 2, 3});
    GroupRead read = readGroup(store, id, {});
    ASSERT_TRUE(read.group);
    EXPECT_EQ(read.group->members, (std::vector<std::uint16_t>{1, 2, 3}));

    GroupSaveRequest request;
    request.id = id;
    // opened and edited differ only in the name, which makes this a content change.
    request.opened = {read.group->record, read.group->members, read.group->limitLifted};
    request.edited = request.opened;
    std::strcpy(request.edited.record.name, "Sales 2");
    request.todayYear = 2026;
    request.todayMonthDay = 0x0C0D;
    request.versionWord = kVersion;
    // A content save drops deleted entries from the members and stamps today's year and the
    // version word, while the unlimited byte stays 1.
    EXPECT_EQ(saveGroup(store, document, {}, request), GroupSaveOutcome::Written);
    EXPECT_EQ(membersOf(id), (std::vector<std::uint16_t>{1, 3}));
    GroupReader reader(store, id);
    GroupRecord stored{};
    GroupStamp stamp{};
    ASSERT_EQ(reader.readRecord(stored, &stamp), TL_OK);
    EXPECT_STREQ(stored.name, "Sales 2");
    EXPECT_EQ(stored.regYear, 2026);
    EXPECT_EQ(stamp.unlimited, 1);
    EXPECT_EQ(stamp.writerVersion, kVersion);
}

TEST_F(GroupStore, OnlyTheFavouritesListChangedKeepsTheDate) {
    const std::uint16_t id = writeGroup(groupRecord("Sales", "", 2019), {1});
    GroupSaveRequest request;
    request.id = id;
    request.opened = {groupRecord("Sales", "", 2019), {1}, true};
    request.edited = request.opened;
    // Only favourite differs, so the date is kept: the stored year stays 2019 although todayYear
    // is 2026.
    request.edited.record.favourite = 3;
    request.todayYear = 2026;
    request.versionWord = kVersion;
    EXPECT_EQ(saveGroup(store, document, {}, request), GroupSaveOutcome::FavouriteRewritten);
    GroupReader reader(store, id);
    GroupRecord stored{};
    ASSERT_EQ(reader.readRecord(stored), TL_OK);
    EXPECT_EQ(stored.regYear, 2019);
    EXPECT_EQ(stored.favourite, 3);
    request.edited = request.opened;
    // edited equals opened again, so nothing is written.
    EXPECT_EQ(saveGroup(store, document, {}, request), GroupSaveOutcome::NothingChanged);
}

// A full group table reuses the slot of a group waiting for deletion only
// after that deletion is done and can no longer be undone.
TEST_F(GroupStore, AFullGroupTableCommitsTheDeletionsBeforeAFreedSlotIsReused) {
    // Fills every group slot, each group holding entry 1.
    for (int g = 0; g < TL_MAX_GROUPS; ++g) ASSERT_NE(writeGroup(test_support::makeGroup(g), {1}), 0) << g;
    GroupSaveRequest request;
    request.newGroup = true;
    request.opened = {groupRecord("", "", 2026), {}, true};
    request.edited = {groupRecord("New", "", 2026), {7}, true};
    request.versionWord = kVersion;
    // The first attempt uses a copy, so the failed save leaves request unchanged.
    GroupSaveRequest full = request;
    EXPECT_EQ(saveGroup(store, document, {}, full), GroupSaveOutcome::StoreFull);

    // One of the ids the loop took, counting from 16385 as the first group id.
    const std::uint16_t cut = 16385 + 7;
    // A cut held as a deferred deletion that can still be undone.
    std::size_t action = document.addDeferredDeletion(UndoKind::Cut, {cut});
    int undoCleared = 0;
    // With the table full, the save commits the pending deletion and clears the undo once through
    // the callback. It then writes the new group into the freed id and stores that id in
    // request.id.
    EXPECT_EQ(saveGroup(store, document, [&] { ++undoCleared; }, request), GroupSaveOutcome::Written);
    EXPECT_EQ(request.id, cut);
    EXPECT_EQ(undoCleared, 1);
    EXPECT_FALSE(document.isDeletionPending(cut));
    // Neither an undo that was still held nor the next save deletes the new group.
    document.setDeferredInEffect(action, false);
    ASSERT_TRUE(document.commitPendingDeletions());
    EXPECT_EQ(membersOf(cut), std::vector<std::uint16_t>{7});
    GroupReader reader(store, cut);
    GroupRecord stored{};
    ASSERT_EQ(reader.readRecord(stored), TL_OK);
    EXPECT_STREQ(stored.name, "New");
}

TEST_F(GroupStore, SameNameAndReadingIsADuplicateUnlessWaitingForDeletion) {
    // Two groups share the name Sales; only the reading tells them apart.
    const std::uint16_t sales = writeGroup(groupRecord("Sales", "eigyo", 2020), {1});
    writeGroup(groupRecord("Sales", "hanbai", 2020), {2});
    struct Case {
        const char* reading;
        std::uint16_t edited;
        bool pending;
        std::uint16_t expected;
    };
    // A matching reading finds sales, and another reading finds nothing. The group being edited is
    // not its own duplicate, and a group pending deletion is not a duplicate either.
    for (const Case& c : {Case{"eigyo", 0, false, sales}, Case{"other", 0, false, 0}, Case{"eigyo", sales, false, 0},
                          Case{"eigyo", 0, true, 0}}) {
        entry::DuplicateScan scan = findDuplicateGroup(store, "Sales", c.reading, c.edited,
                                                       [&](std::uint16_t id) { return c.pending && id == sales; });
        EXPECT_FALSE(scan.failed);
        EXPECT_EQ(scan.duplicateId, c.expected) << c.reading << " " << c.edited;
    }
}

TEST_F(GroupStore, TheGroupsOfAnEntryAndTheWritingOfItsChoice) {
    std::vector<std::uint16_t> fifty;
    for (std::uint16_t id = 1; id <= 50; ++id) fifty.push_back(id);
    const std::uint16_t limited = writeGroup(groupRecord("Limited", "a", 2020), {1, 55}, 0);
    const std::uint16_t open = writeGroup(groupRecord("Open", "b", 2020), {2}, 1);
    const std::uint16_t old = writeGroup(groupRecord("Old", "c", 2001), {55, 2}, 0);
    const std::uint16_t fullLimited = writeGroup(groupRecord("Full", "d", 2020), fifty, 0);
    const std::uint16_t fullLifted = writeGroup(groupRecord("Lifted", "e", 2020), fifty, 1);
    const std::uint16_t twice = writeGroup(groupRecord("Twice", "f", 2001), {3, 3}, 0);

    // The listing for entry 55 holds all six groups. Only limited and old hold 55.
    GroupListing listing = listGroups(store, 55, {});
    ASSERT_EQ(listing.failedStep, TabWalkStep::None);
    ASSERT_EQ(listing.groups.size(), 6u);
    auto find = [&](std::uint16_t id) {
        return *std::find_if(listing.groups.begin(), listing.groups.end(),
                             [id](const ChoosableGroup& g) { return g.id == id; });
    };
    struct Case {
        std::uint16_t id;
        bool holds, offered, mayChange;
    };
    // limited holds 55, but its limit forbids a change. The 2001 group with byte 0 may change, in
    // line with the rule tests that lift the limit before 2004. Of the fifty-member groups, only
    // the lifted one is offered. twice lists entry 3 twice and is offered, but may not change.
    for (const Case& c : {Case{limited, true, true, false}, Case{open, false, true, true}, Case{old, true, true, true},
                          Case{fullLimited, false, false, false}, Case{fullLifted, false, true, true},
                          Case{twice, false, true, false}}) {
        ChoosableGroup g = find(c.id);
        EXPECT_EQ(g.holdsEntry, c.holds) << c.id;
        EXPECT_EQ(g.offered(), c.offered) << c.id;
        EXPECT_EQ(g.mayChange(), c.mayChange) << c.id;
    }

    // Into Open and Lifted, out of Old; Limited stays as it is, unwritten.
    GroupChoice choice{{limited, open, fullLifted}, {old, twice}};
    // 55 is appended to open and to fullLifted and removed from old. limited, which may not
    // change, is left as it was written.
    ASSERT_TRUE(applyGroupChoice(store, 55, choice, kVersion));
    EXPECT_EQ(membersOf(open), (std::vector<std::uint16_t>{2, 55}));
    EXPECT_EQ(membersOf(fullLifted).size(), 51u);
    EXPECT_EQ(membersOf(fullLifted).back(), 55);
    EXPECT_EQ(membersOf(old), std::vector<std::uint16_t>{2});
    EXPECT_EQ(membersOf(limited), (std::vector<std::uint16_t>{1, 55}));
    GroupReader reader(store, fullLifted);
    GroupRecord record{};
    GroupStamp stamp{};
    ASSERT_EQ(reader.readRecord(record, &stamp), TL_OK);
    // The membership write keeps the group's own unlimited byte and its 2020 date.
    EXPECT_EQ(stamp.unlimited, 1);  // the group's own byte
    EXPECT_EQ(record.regYear, 2020);
}

// Dialogs that list every group read them from the group table; a group read
// there is the group read through the open-group cursor.
TEST_F(GroupStore, AGroupFromTheTableIsTheGroupFromTheCursor) {
    std::vector<std::uint16_t> ten;
    for (std::uint16_t id = 1; id <= 10; ++id) ten.push_back(id);
    // The group of 4, 5 and 6 is written before entry 5 is deleted.
    const std::uint16_t withDeleted = writeGroup(groupRecord("Deleted", "a", 2020), {4, 5, 6}, 0);
    ASSERT_EQ(TL_delKojin(5), TL_OK);
    // Written after the delete, so the record names the deleted entry.
    const std::uint16_t namesDeleted = writeGroup(groupRecord("Names deleted", "b", 2020), {7, 5, 8}, 1);
    const std::vector<std::uint16_t> ids{
        writeGroup(groupRecord("Plain", "c", 2020), {1, 2, 3}, 0),
        withDeleted,
        namesDeleted,
        writeGroup(groupRecord("Twice", "d", 2001), {9, 9, 2}, 0),
        writeGroup(groupRecord("Ten", "e", 2020), ten, 1),
        writeGroup(groupRecord("Empty", "f", 2020), {}, 1),
        writeGroup(groupRecord("Never written", "g", 2020), {59, 61}, 1),
    };
    const GroupTable table = GroupTable::read(store);
    ASSERT_TRUE(table.ok());
    // Entry 2 is pending deletion for every read below.
    auto pending = [](std::uint16_t id) { return id == 2; };
    for (std::uint16_t id : ids) {
        // Each group is read both ways, at full capacity and at 5, so groups over 5 members must
        // fail the same way on both paths.
        for (std::size_t capacity : {kMemberCapacity, std::size_t{5}}) {
            SCOPED_TRACE(::testing::Message() << id << " capacity " << capacity);
            const GroupRead cursor = readGroup(store, id, pending, capacity);
            const GroupRead fromTable = readGroup(store, table, id, pending, capacity);
            ASSERT_EQ(fromTable.group.has_value(), cursor.group.has_value());
            EXPECT_EQ(fromTable.failedStep, cursor.failedStep);
            if (!cursor.group) continue;
            EXPECT_EQ(fromTable.group->members, cursor.group->members);
            EXPECT_STREQ(fromTable.group->record.name, cursor.group->record.name);
            EXPECT_EQ(fromTable.group->record.memberCount, cursor.group->record.memberCount);
            EXPECT_EQ(fromTable.group->limitLifted, cursor.group->limitLifted);
            EXPECT_EQ(fromTable.group->stamp.unlimited, cursor.group->stamp.unlimited);
        }
    }
    // Without the pending filter, entry 2 stays.
    EXPECT_EQ(readGroup(store, table, ids[0], {}).group->members, (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_FALSE(readGroup(store, ids[4], {}, 5).group) << "more members than the capacity";
    // The table path reports a group that was never written at the open step, as the cursor path
    // does.
    EXPECT_EQ(readGroup(store, table, 16385 + 40, {}).failedStep, GroupReadStep::Open);
}

TEST_F(GroupStore, GroupsAreNotListedWhenTheStoreRefusesTheGroupTable) {
    const std::uint16_t id = writeGroup(groupRecord("Sales", "", 2020), {1, 2, 3});
    StoreApi broken = store;
    broken.TL_readGroupTable = [](GroupTableRow*, std::uint16_t, std::uint16_t*, std::uint16_t*, std::int16_t*,
                                  std::uint32_t, std::uint32_t*) -> std::int16_t { return TL_ERR_GENERAL; };
    // With the table refused, listGroups names the only group as the one that failed; with the
    // working api it names none.
    EXPECT_EQ(listGroups(broken, 1, {}).failedGroup, id);
    EXPECT_EQ(listGroups(store, 1, {}).failedGroup, 0);
}
