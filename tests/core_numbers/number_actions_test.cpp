// The check's two changes through the core, each one undoable step: numbers
// rewritten in one form, and duplicates merged into the entry kept.
#include "zentorix/numbers/number_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "zentorix/core/store_cursors.h"
#include "zentorix/test_support/linked_store.h"
#include "zentorix/test_support/quiet_host.h"
#include "zentorix/test_support/scratch_dir.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::numbers;

namespace {

// The code page that planRewrites is given to read the stored fax bytes.
constexpr int kCodePage = 932;
// Passed to the group write, to the merge action and to closing the database in TearDown.
constexpr std::uint16_t kVersion = 0x5100;

// Writes an individual with a fixed registration date and memo, so tests can check fields that a
// rewrite must leave alone. Returns the new id, or 0 when the write does not return TL_OK.
std::uint16_t addEntry(const char* name, const char* fax, std::uint8_t favourite = 0) {
    KojinRecord record{};
    record.regYear = 2021;
    record.regMonthDay = 0x0203;
    std::strcpy(record.name, name);
    std::strcpy(record.faxNumber, fax);
    std::strcpy(record.memo, "kept as it was");
    record.favourite = favourite;
    std::uint16_t id = 0;
    return TL_writeKojin(&record, &id, 0xFFFF, 0) == TL_OK ? id : 0;
}

// Writes a group named Group whose members are the given ids in that order. Returns its id, or 0
// when the write fails.
std::uint16_t addGroup(std::vector<std::uint16_t> members) {
    GroupRecord record{};
    record.regYear = 2024;
    std::strcpy(record.name, "Group");
    std::uint16_t id = 0;
    return TL_writeGroup(&record, &id, static_cast<std::uint16_t>(members.size()), members.data(), kVersion, 1, 0) ==
                   TL_OK
               ? id
               : 0;
}

// Reads one entry back from the store. A failed read counts as a non-fatal failure and yields the
// zeroed record.
KojinRecord stored(std::uint16_t id) {
    KojinRecord record{};
    EXPECT_EQ(TL_readKojin(&record, id), TL_OK);
    return record;
}

class NumberActions : public ::testing::Test {
protected:
    // Each test starts from a fresh database file in its own scratch directory, and TearDown
    // closes it again.
    void SetUp() override { ASSERT_EQ(TL_createDataBase(scratch.file("actions.kdt2").c_str()), TL_OK); }
    void TearDown() override { TL_closeDataBase(1, kVersion); }

    // Reads the store as the checks see it, leaving out every entry the document holds for
    // deletion, so merged-away entries drop out of later plans. On a failed read it records a
    // failure and returns an empty snapshot.
    PhonebookSnapshot snapshot() {
        auto book = readSnapshot(store, [this](std::uint16_t id) { return document.isDeletionPending(id); });
        EXPECT_TRUE(book);
        return book.value_or(PhonebookSnapshot{});
    }
    // Lists a group's member ids in stored order, reading until the reader returns anything but
    // TL_OK.
    std::vector<std::uint16_t> membersOf(std::uint16_t group) {
        std::vector<std::uint16_t> members;
        core::GroupReader reader(store, group);
        EntrySummary member{};
        while (reader.readMember(member) == TL_OK) members.push_back(member.entryId);
        return members;
    }

    // Members are built in the order they are declared, so scratch, store, prompt and host exist
    // before document, which is constructed from them.
    test_support::ScratchDir scratch;
    core::StoreApi store = zentorix::testing::linkedStore();
    zentorix::testing::ScriptedPrompt prompt;
    zentorix::testing::QuietHost host;
    // The lambda gives each id as its decimal text.
    core::PhonebookDocument document{store,    prompt,   host, [](int id) { return QString::number(id); },
                                     kVersion, QString()};
    core::UndoHistory history;
    // Raised by the callback each action is given. The tests expect a do, an undo and a redo to
    // count 3.
    int changes = 0;
};

TEST_F(NumberActions, RewriteWritesOnlyTheNumbersAndUndoPutsBackEveryByte) {
    const std::uint16_t digits = addEntry("A", "0312345678");
    const std::uint16_t paused = addEntry("B", "0,+81 6 1234 5678");
    const std::uint16_t national = addEntry("C", "052-100-1234");
    const std::uint16_t broken = addEntry("D", "03-12");
    const KojinRecord before = stored(digits);

    // Only digits and paused are planned: national is already in the national form, and broken is
    // not a valid number.
    auto rewrites = planRewrites(snapshot(), NumberReader("JP"), NumberForm::National, kCodePage).rewrites;
    // Already national, and not a valid number: left alone.
    ASSERT_EQ(rewrites.size(), 2u);
    history.push(rewriteAction(store, document, rewrites, [this] { ++changes; }));
    EXPECT_STREQ(stored(digits).faxNumber, "03-1234-5678");
    // The line prefix 0, stays as typed, and only the international number after it is written in
    // the national form.
    EXPECT_STREQ(stored(paused).faxNumber, "0,06-1234-5678");
    EXPECT_STREQ(stored(national).faxNumber, "052-100-1234");
    EXPECT_STREQ(stored(broken).faxNumber, "03-12");
    EXPECT_STREQ(stored(digits).memo, "kept as it was");
    EXPECT_EQ(stored(digits).regYear, before.regYear);
    EXPECT_TRUE(document.isModified());

    ASSERT_TRUE(history.undo());
    KojinRecord undone = stored(digits);
    // memcmp compares the whole record, so undo must restore every byte of it, not just the fax
    // text.
    EXPECT_EQ(std::memcmp(&undone, &before, sizeof undone), 0);
    EXPECT_STREQ(stored(paused).faxNumber, "0,+81 6 1234 5678");
    ASSERT_TRUE(history.redo());
    EXPECT_STREQ(stored(paused).faxNumber, "0,06-1234-5678");
    EXPECT_EQ(changes, 3);
}

TEST_F(NumberActions, RewriteInTheOtherForms) {
    const std::uint16_t id = addEntry("A", "03-1234-5678");
    // Digits runs first, then International, on the same entry. Each plan reads a new snapshot, so
    // the second starts from the digits the first one wrote.
    for (auto [form, written] :
         {std::pair{NumberForm::Digits, "0312345678"}, std::pair{NumberForm::International, "+81 3-1234-5678"}}) {
        auto rewrites = planRewrites(snapshot(), NumberReader("JP"), form, kCodePage).rewrites;
        ASSERT_EQ(rewrites.size(), 1u);
        ASSERT_TRUE(writeNumbers(store, rewrites, false));
        EXPECT_STREQ(stored(id).faxNumber, written);
    }
}

// Only the number is rewritten: an extension, a tone-dialled tail and a line
// prefix stay as typed, no letters are written, and no "+" follows a prefix.
TEST_F(NumberActions, RewriteKeepsTailsAndPrefixesAsTyped) {
    // One stored fax and what each form writes for it. A nullptr means the plan holds no rewrite
    // for that entry.
    struct Case {
        const char* stored;
        const char* national;  // nullptr: left as it is
        const char* digits;
        const char* international;
    };
    const std::vector<Case> cases = {
        {"03-1234-5678#123", nullptr, "0312345678#123", "+81 3-1234-5678#123"},
        {"0312345678 x12", "03-1234-5678 x12", nullptr, "+81 3-1234-5678 x12"},
        {"03-1234-5678 ext. 12", nullptr, "0312345678 ext. 12", "+81 3-1234-5678 ext. 12"},
        {"0312345678,,1234", "03-1234-5678,,1234", nullptr, "+81 3-1234-5678,,1234"},
        {"0,0312345678", "0,03-1234-5678", nullptr, nullptr},
        {"0,+81 3 1234 5678 ext. 12", "0,03-1234-5678 ext. 12", "0,0312345678 ext. 12", nullptr},
        {"0P(03)1234-5678", "0P03-1234-5678", "0P0312345678", nullptr},
        {"184-0312345678", "184-03-1234-5678", nullptr, nullptr},
        {"3-1234-5678", nullptr, nullptr, nullptr},
        {"P", nullptr, nullptr, nullptr},
        {"Tel 0312345678", nullptr, nullptr, nullptr},
        {"03-1234-56789#1", nullptr, nullptr, nullptr},
    };
    std::vector<std::uint16_t> ids;
    for (const Case& c : cases) ids.push_back(addEntry("A", c.stored));
    const PhonebookSnapshot book = snapshot();
    const NumberReader reader("JP");
    // The four valid numbers after a line or caller-ID prefix are left out of the international form.
    for (auto [form, leftOut] : {std::pair{NumberForm::National, 0u}, std::pair{NumberForm::Digits, 0u},
                                 std::pair{NumberForm::International, 4u}}) {
        RewritePlan plan = planRewrites(book, reader, form, kCodePage);
        EXPECT_EQ(plan.leftOut, leftOut);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const char* expected = form == NumberForm::National ? cases[i].national
                                   : form == NumberForm::Digits ? cases[i].digits
                                                                : cases[i].international;
            auto found = std::find_if(plan.rewrites.begin(), plan.rewrites.end(),
                                      [&](const NumberRewrite& r) { return r.id == ids[i]; });
            if (expected == nullptr) {
                // The failure message reads found->after only when the expectation fails, that is,
                // only when a rewrite was found.
                EXPECT_EQ(found, plan.rewrites.end()) << cases[i].stored << " became " << found->after;
                continue;
            }
            ASSERT_NE(found, plan.rewrites.end()) << cases[i].stored;
            EXPECT_EQ(found->before, cases[i].stored);
            EXPECT_EQ(found->after, expected) << cases[i].stored;
        }
    }
}

// A fax number holds 100 bytes: a form that would make it longer leaves the
// entry as it is and counts it apart.
TEST_F(NumberActions, RewriteLeavesOutNumbersThatWouldNoLongerFitTheField) {
    // full is the 11 bytes of number and comma plus 89 ones, 100 bytes in all, and roomForHyphens
    // is 98 bytes. National adds two hyphens: 98 becomes 100 and fits, but full would become 102,
    // so one entry is too long. Digits changes neither entry. International turns 0312345678 into
    // +81 3-1234-5678, five bytes more, so both entries are too long.
    const std::string full = "0312345678," + std::string(89, '1');  // 100 bytes
    const std::string roomForHyphens = "0312345678," + std::string(87, '1');
    ASSERT_EQ(full.size(), 100u);
    const std::uint16_t atLimit = addEntry("A", full.c_str());
    const std::uint16_t fits = addEntry("B", roomForHyphens.c_str());
    const PhonebookSnapshot book = snapshot();
    struct Case {
        NumberForm form;
        std::size_t tooLong;
        std::vector<std::uint16_t> rewritten;
    };
    for (const Case& c : {Case{NumberForm::National, 1, {fits}}, Case{NumberForm::Digits, 0, {}},
                          Case{NumberForm::International, 2, {}}}) {
        RewritePlan plan = planRewrites(book, NumberReader("JP"), c.form, kCodePage);
        EXPECT_EQ(plan.tooLong, c.tooLong);
        EXPECT_EQ(plan.leftOut, 0u);
        std::vector<std::uint16_t> ids;
        for (const NumberRewrite& rewrite : plan.rewrites) {
            ids.push_back(rewrite.id);
            EXPECT_LE(rewrite.after.size(), 100u);
        }
        EXPECT_EQ(ids, c.rewritten);
    }
    // Planning writes nothing, so the entry that would not fit keeps its full 100 bytes.
    EXPECT_STREQ(stored(atLimit).faxNumber, full.c_str());
}

// keep and twin share a name, and third differs from them only in case. bystander sits in both
// groups and is never merged.
TEST_F(NumberActions, MergeMovesGroupsAndFavouritesToTheKeptEntryAndUndoRestoresThem) {
    const std::uint16_t keep = addEntry("Yamada", "03-1234-5678");
    const std::uint16_t twin = addEntry("Yamada", "0312345678", 3);
    const std::uint16_t third = addEntry("YAMADA", "+81312345678", 4);
    const std::uint16_t bystander = addEntry("Suzuki", "06-1234-5678");
    const std::uint16_t both = addGroup({keep, twin, bystander});
    const std::uint16_t onlyTwin = addGroup({bystander, twin, third});
    ASSERT_NE(onlyTwin, 0);
    document.reloadCategoryLists();

    std::optional<MergePlan> plan = planMerge(store, snapshot(), keep, {twin, third});
    ASSERT_TRUE(plan);
    // twin comes first among the others, so its favourite 3 is kept over third's 4.
    EXPECT_EQ(plan->favouriteAfter, 3);  // the first other's list: an entry holds one
    history.push(mergeAction(store, document, *plan, kVersion, [this] { ++changes; }));

    // twin leaves group both, and keep is not added again because it is already a member.
    EXPECT_EQ(membersOf(both), (std::vector<std::uint16_t>{keep, bystander}));
    // In onlyTwin, keep takes twin's position and third is removed, so keep appears once.
    EXPECT_EQ(membersOf(onlyTwin), (std::vector<std::uint16_t>{bystander, keep}));
    EXPECT_EQ(stored(keep).favourite, 3);
    // The merge only marks the others for deletion. They stay in the store until the pending
    // deletions are committed.
    EXPECT_TRUE(document.isDeletionPending(twin));
    EXPECT_TRUE(document.isDeletionPending(third));
    EXPECT_FALSE(document.isDeletionPending(keep));

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(membersOf(both), (std::vector<std::uint16_t>{keep, twin, bystander}));
    EXPECT_EQ(membersOf(onlyTwin), (std::vector<std::uint16_t>{bystander, twin, third}));
    // Undo puts back the favourite 0 that addEntry wrote.
    EXPECT_EQ(stored(keep).favourite, 0);
    EXPECT_FALSE(document.isDeletionPending(twin));

    ASSERT_TRUE(history.redo());
    EXPECT_TRUE(document.isDeletionPending(third));
    // The save deletes them, and the groups still reach the number once.
    ASSERT_TRUE(document.commitPendingDeletions());
    EXPECT_EQ(TL_IsDeletedIndex(twin), 1);
    EXPECT_EQ(TL_IsDeletedIndex(third), 1);
    EXPECT_EQ(membersOf(onlyTwin), (std::vector<std::uint16_t>{bystander, keep}));
    // The commit adds no change: the three are the merge, its undo and its redo.
    EXPECT_EQ(changes, 3);
}

}  // namespace
