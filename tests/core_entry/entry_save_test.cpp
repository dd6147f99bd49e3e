/*
 * Tests saveEntry and readEntry against an in-memory store reached through StoreApi function
 * pointers. Each test starts with all three slots filled, so a new entry fits only if a pending
 * deletion held by the PhonebookDocument is committed first. The tests check that such a commit
 * spends the undo action and clears the history, that a full store is reported, that detail-only
 * edits are written with the given date, that an unchanged entry writes nothing, and that
 * unreadable ids give no entry.
 */
#include "zentorix/core/entry/entry_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "zentorix/test_support/quiet_host.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::core::entry;

namespace {

// A store of a few slots held in this test: full means no slot is free.
struct FakeStore {
    // Static members because StoreApi holds plain function pointers, which cannot capture test
    // state; SetUp resets them before each test.
    static inline std::map<uint16_t, KojinRecord> entries;
    static inline std::size_t capacity = 3;
    static inline int writes = 0;

    // An id of 0 asks for a new slot: the lowest free id is chosen and written back through the
    // pointer, or 5 is returned once capacity is reached. A nonzero id overwrites that slot.
    static int16_t write(const KojinRecord* record, uint16_t* id, uint16_t, uint32_t) {
        ++writes;
        if (*id == 0) {
            if (entries.size() >= capacity) return 5;
            uint16_t free = 1;
            while (entries.count(free)) ++free;
            *id = free;
        }
        entries[*id] = *record;
        return 0;
    }
    // Returns -1 for an id with no entry, which the readEntry test relies on.
    static int16_t read(KojinRecord* record, uint16_t id) {
        auto found = entries.find(id);
        if (found == entries.end()) return -1;
        *record = found->second;
        return 0;
    }
    // Returns 0 when an entry was erased and -1 otherwise.
    static int16_t remove(uint16_t id) { return entries.erase(id) ? 0 : -1; }

    static StoreApi api() {
        StoreApi store{};
        store.TL_writeKojin = &write;
        store.TL_readKojin = &read;
        store.TL_delKojin = &remove;
        return store;
    }
};

using zentorix::testing::QuietHost;

KojinRecord named(const char* name) {
    KojinRecord record{};
    std::strcpy(record.name, name);
    std::strcpy(record.faxNumber, "0312345678");
    return record;
}

class EntrySave : public ::testing::Test {
protected:
    void SetUp() override {
        FakeStore::entries.clear();
        FakeStore::writes = 0;
        // Fills ids 1 to 3, reaching the capacity of 3.
        for (uint16_t id = 1; id <= 3; ++id) FakeStore::entries[id] = named("old");
    }
    StoreApi store = FakeStore::api();
    zentorix::testing::ScriptedPrompt prompt;
    QuietHost host;
    PhonebookDocument document{store, prompt, host, [](int id) { return QString::number(id); }, 0x5100, QString()};
};

TEST_F(EntrySave, AFullStoreCommitsTheDeletionsBeforeAFreedSlotIsReused) {
    // Entry 2 was deleted in the list; its undo action still holds it.
    std::size_t action = document.addDeferredDeletion(UndoKind::Delete, {2});
    bool historyCleared = false;
    SaveRequest request;
    request.newEntry = true;
    request.edited = named("new");
    // saveEntry finds the store full, commits the pending deletion of 2, calls the
    // history-clearing callback and writes the new entry into the freed lowest slot.
    EXPECT_EQ(saveEntry(
                  store, document, [&] { historyCleared = true; }, request),
              SaveOutcome::Written);
    EXPECT_EQ(request.id, 2);
    EXPECT_TRUE(historyCleared);
    // A later save or undo no longer deletes the slot: the action is spent.
    EXPECT_FALSE(document.deferredDeletions()[action].inEffect);
    // Nothing is left pending, and the entry written to slot 2 survives this second commit.
    EXPECT_TRUE(document.commitPendingDeletions());
    ASSERT_TRUE(FakeStore::entries.count(2));
    EXPECT_STREQ(FakeStore::entries[2].name, "new");
}

TEST_F(EntrySave, AFullStoreWithNothingPendingIsReported) {
    SaveRequest request;
    request.newEntry = true;
    request.edited = named("new");
    // With no deferred deletion there is nothing to free, so the save gives StoreFull and the
    // store keeps its three entries; the history callback may be nullptr here.
    EXPECT_EQ(saveEntry(store, document, nullptr, request), SaveOutcome::StoreFull);
    EXPECT_EQ(FakeStore::entries.size(), 3u);
}

TEST_F(EntrySave, ADetailOnlyEditIsWrittenWithTodaysDate) {
    SaveRequest request;
    request.id = 1;
    request.opened = FakeStore::entries[1];
    request.edited = request.opened;
    std::strcpy(request.edited.relayId, "12");
    request.edited.detailKind = 2;
    request.todayYear = 2025;
    // Packs 3 into the high byte and 4 into the low byte, 772 in all.
    request.todayMonthDay = 3 * 256 + 4;
    EXPECT_EQ(saveEntry(store, document, nullptr, request), SaveOutcome::Written);
    EXPECT_STREQ(FakeStore::entries[1].relayId, "12");
    // A relay id and detail kind alone are still a change, and the write stamps the entry with
    // todayYear.
    EXPECT_EQ(FakeStore::entries[1].regYear, 2025);
}

TEST_F(EntrySave, AnUntouchedEntryWritesNothing) {
    SaveRequest request;
    request.id = 1;
    request.opened = FakeStore::entries[1];
    request.edited = request.opened;
    EXPECT_EQ(saveEntry(store, document, nullptr, request), SaveOutcome::NothingChanged);
    // No field differs, so the store's write function is never called.
    EXPECT_EQ(FakeStore::writes, 0);
}

TEST_F(EntrySave, AnEntryThatCannotBeReadIsNotOpened) {
    EXPECT_TRUE(readEntry(store, 1).has_value());
    EXPECT_FALSE(readEntry(store, 7).has_value());
    // Id 0 holds nothing in the fake store, so its read fails just like the missing id 7.
    EXPECT_FALSE(readEntry(store, 0).has_value());
}

}  // namespace
