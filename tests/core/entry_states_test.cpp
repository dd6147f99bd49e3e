/*
 * Tests undo of phonebook edits against a fresh store, loaded from a shared library and created in
 * a temporary folder for each test. Each test starts a ChangeRecorder, makes changes through the
 * store, and then takes the before and after states from finish(). Those states go back into the
 * store through restoreStates, either directly or through the callback that stateChange gives
 * UndoHistory. The fixture's helpers read back names, favourites, group members and deletion marks
 * to check each restore.
 */
#include "zentorix/core/undo/entry_states.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "zentorix/core/undo/state_change.h"

using namespace zentorix::core;
using namespace zentorix::core::undo;

namespace {

// Passed as the version argument to every group write, restore and close in these tests.
constexpr uint16_t kVersion = 0x5100;

// The record is value-initialised to zeros, so copying at most size-1 bytes always leaves a
// terminating NUL, even for a name that is too long.
KojinRecord individual(const char* name, uint8_t favourite = 0) {
    KojinRecord record{};
    std::strncpy(record.name, name, sizeof record.name - 1);
    std::strncpy(record.reading, "\xb1", sizeof record.reading - 1);
    std::strncpy(record.faxNumber, "03-1234-5678", sizeof record.faxNumber - 1);
    record.favourite = favourite;
    return record;
}

// SetUp gives every test the same start: entry one (favourite 2), entry two, group team holding
// {one, two} and group other holding {two}.
class EntryStates : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must exist before TMPDIR points at it and the database is created inside it.
        ASSERT_TRUE(dir.isValid());
        ::setenv("TMPDIR", QFile::encodeName(dir.path()).constData(), 1);
        // On failure the library's error text is printed, so a wrong path or a missing symbol
        // shows in the test output.
        ASSERT_TRUE(library.load({QStringLiteral(ZENTORIX_STORE_LIBRARY)})) << library.error().toStdString();
        // Store calls report success as 0, here and in the helpers below.
        ASSERT_EQ(api().TL_createDataBase(QFile::encodeName(dir.filePath("book.kdt2")).constData()), 0);
        // Passing id 0 makes the store choose the id; AWholeImportIsOneChange expects listedIds to
        // return the ids in this creation order.
        one = write(individual("one", 2));
        two = write(individual("two"));
        team = writeGroup("team", {one, two});
        other = writeGroup("other", {two});
    }
    void TearDown() override {
        api().TL_closeDataBase(1, kVersion);
        ::unsetenv("TMPDIR");
    }
    const StoreApi& api() { return library.api(); }
    // An id of 0 creates a new entry; a known id overwrites that entry, as the tests do with one.
    // EXPECT rather than ASSERT lets the helper still return the id.
    uint16_t write(const KojinRecord& record, uint16_t id = 0) {
        EXPECT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        return id;
    }
    // The member list replaces the group's whole membership, so rewriting team with {two} takes
    // one out. The name must fit the field, because strcpy does not bound it.
    uint16_t writeGroup(const char* name, std::vector<uint16_t> members, uint16_t id = 0, uint8_t favourite = 0) {
        GroupRecord group{};
        std::strcpy(group.name, name);
        std::strcpy(group.reading, "\xb1");
        group.favourite = favourite;
        EXPECT_EQ(
            api().TL_writeGroup(&group, &id, static_cast<uint16_t>(members.size()), members.data(), kVersion, 0, 0), 0);
        return id;
    }
    // Reads members through captureStates with a single id and takes the first state, so it relies
    // on one state coming back per id asked for.
    std::vector<uint16_t> membersOf(uint16_t group) { return captureStates(api(), {group}).front().members; }
    std::string nameOf(uint16_t id) {
        KojinRecord record{};
        // A failed read yields "(none)" instead of failing the test.
        return api().TL_readKojin(&record, id) == 0 ? std::string(record.name) : std::string("(none)");
    }
    uint8_t favouriteOf(uint16_t id) {
        KojinRecord record{};
        EXPECT_EQ(api().TL_readKojin(&record, id), 0);
        return record.favourite;
    }
    bool isDeleted(uint16_t id) { return api().TL_IsDeletedIndex(id) == 1; }

    QTemporaryDir dir;
    StoreLibrary library;
    uint16_t one = 0, two = 0, team = 0, other = 0;
};

}  // namespace

// One is renamed and moved from favourite 2 to 4, and moves from team to other. Undo must bring
// back all three facts, and redo must apply them again.
TEST_F(EntryStates, AnEditGoesBackWithItsGroupsAndFavouritesListAndComesAgain) {
    ChangeRecorder recorder(api(), {one});
    write(individual("uno", 4), one);        // renamed and moved to favourites list 4
    writeGroup("team", {two}, team);         // taken out of one group
    writeGroup("other", {two, one}, other);  // and put into another
    RecordedChange change = recorder.finish();
    // The recorder watched only one, yet it also caught both groups whose member lists changed: 1
    // + 2 = 3 states.
    ASSERT_EQ(change.before.size(), 3u) << "the entry and the two groups whose members changed";

    UndoHistory history;
    std::vector<bool> written;
    // The callback writes whatever state set it receives. Written ends as {true, true}, one entry
    // for the undo and one for the redo, which shows that push itself writes nothing.
    history.push(
        stateChange(UndoKind::EntryEdit, QStringLiteral("Edit of uno"), change.before, change.after,
                    [&](const PhonebookState& states) { written.push_back(restoreStates(api(), states, kVersion)); }));
    EXPECT_EQ(history.current()->label, QStringLiteral("Edit of uno"));

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(nameOf(one), "one");
    EXPECT_EQ(favouriteOf(one), 2);
    EXPECT_EQ(membersOf(team), (std::vector<uint16_t>{one, two}));
    EXPECT_EQ(membersOf(other), (std::vector<uint16_t>{two}));
    EXPECT_EQ(history.following()->label, QStringLiteral("Edit of uno"));

    ASSERT_TRUE(history.redo());
    EXPECT_EQ(nameOf(one), "uno");
    EXPECT_EQ(favouriteOf(one), 4);
    EXPECT_EQ(membersOf(team), (std::vector<uint16_t>{two}));
    EXPECT_EQ(membersOf(other), (std::vector<uint16_t>{two, one}));
    EXPECT_EQ(written, (std::vector<bool>{true, true}));
}

// The recorder watches nothing at the start, but still records the new entry and the group it
// joined. Restoring "before" marks three as deleted, and restoring "after" brings it back under
// the same id.
TEST_F(EntryStates, ANewEntryInAGroupIsTakenAwayAndComesBackUnderItsId) {
    ChangeRecorder recorder(api(), {});
    uint16_t three = write(individual("three"));
    writeGroup("team", {one, two, three}, team);
    RecordedChange change = recorder.finish();
    ASSERT_EQ(change.after.size(), 2u);

    ASSERT_TRUE(restoreStates(api(), change.before, kVersion));
    EXPECT_TRUE(isDeleted(three));
    EXPECT_EQ(membersOf(team), (std::vector<uint16_t>{one, two}));
    ASSERT_TRUE(restoreStates(api(), change.after, kVersion));
    EXPECT_FALSE(isDeleted(three));
    EXPECT_EQ(nameOf(three), "three");
    EXPECT_EQ(membersOf(team), (std::vector<uint16_t>{one, two, three}));
}

TEST_F(EntryStates, AWholeImportIsOneChange) {
    ChangeRecorder recorder(api(), {});
    std::vector<uint16_t> added;
    for (const char* name : {"a", "b", "c"}) added.push_back(write(individual(name)));
    uint16_t imported = writeGroup("imported", added, 0, 3);
    RecordedChange change = recorder.finish();
    // Before the import these four ids did not exist, so every before state has exists false.
    // Restoring it deletes all four and leaves only the fixture's ids.
    EXPECT_EQ(change.after.size(), 4u) << "three entries and the group, nothing that was there before";
    for (const EntryState& state : change.before) EXPECT_FALSE(state.exists);

    ASSERT_TRUE(restoreStates(api(), change.before, kVersion));
    for (uint16_t id : added) EXPECT_TRUE(isDeleted(id));
    EXPECT_TRUE(isDeleted(imported));
    EXPECT_EQ(listedIds(api()), (std::vector<uint16_t>{one, two, team, other}));
    ASSERT_TRUE(restoreStates(api(), change.after, kVersion));
    EXPECT_EQ(membersOf(imported), added);
    EXPECT_EQ(captureStates(api(), {imported}).front().group.favourite, 3);
}

TEST_F(EntryStates, NothingChangedRecordsNothing) {
    // Watched ids that are left untouched yield an empty change.
    ChangeRecorder recorder(api(), {one, team});
    EXPECT_TRUE(recorder.finish().empty());
}

TEST_F(EntryStates, GroupsHoldingAnEntry) {
    // Two belongs to both groups, which come back in the order they were created.
    EXPECT_EQ(groupsHolding(api(), one), (std::vector<uint16_t>{team}));
    EXPECT_EQ(groupsHolding(api(), two), (std::vector<uint16_t>{team, other}));
}
