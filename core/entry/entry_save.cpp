/*
 * Reads the entry the sheet opens, looks through the phonebook for another individual entry with
 * the same key fields, and writes the edited record. findDuplicate resets the store's entry flags,
 * walks a SearchCursor over every summary into an IndividualDuplicates table, and then probes the
 * table with the record's key. saveEntry uses compareEntries to choose between skipping the write,
 * a favourites-only rewrite and a full write dated today. When the store is full, a new entry is
 * retried once after the pending deletions are committed.
 */
#include "zentorix/core/entry/entry_save.h"

#include "zentorix/core/entry/duplicate_rule.h"
#include "zentorix/core/entry/entry_rules.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/core/store_result.h"

namespace zentorix::core::entry {

namespace {

constexpr uint16_t kAllTabs = 0xFFFF;
// The store status that saveEntry reads as "no free slot"; any other nonzero status counts as a
// plain failure.
constexpr int16_t kStoreFull = 5;

}  // namespace

std::optional<KojinRecord> readEntry(const StoreApi& store, uint16_t id) {
    KojinRecord record{};
    // Ids that cannot name an individual entry are refused before the store is asked, and any
    // nonzero store status also gives nullopt.
    if (isNoEntry(id) || isGroupId(id) || store.TL_readKojin(&record, id) != 0) return std::nullopt;
    return record;
}

DuplicateScan findDuplicate(const StoreApi& store, const KojinRecord& record, uint16_t editedId) {
    DuplicateScan scan;
    // A nonzero status here fails the scan before any cursor is opened.
    if (store.TL_initKojinFlag() != 0) {
        scan.failed = true;
        return scan;
    }
    IndividualDuplicates table;
    {
        // The cursor lives in its own block, so it is destroyed before the table is probed.
        SearchCursor cursor(store);
        if (!cursor.opened()) {
            scan.failed = true;
            return scan;
        }
        EntrySummary summary{};
        while (cursor.next(summary)) {
            // The edited entry itself is no duplicate of itself.
            if (summary.entryId == 0 || isGroupId(summary.entryId) || summary.entryId == editedId) continue;
            // Skipped ids never enter the table, so find can only return another individual entry.
            table.add(summary.entryId, keyOf(summary));
        }
        // A walk that failed partway, or a cursor that cannot be finished, fails the scan even if
        // entries were read. A partial table therefore never reports "no duplicate".
        if (cursor.failed() || !cursor.finish()) {
            scan.failed = true;
            return scan;
        }
    }
    // duplicateId stays 0 when no key matches.
    if (std::optional<uint16_t> found = table.find(keyOf(record))) scan.duplicateId = *found;
    return scan;
}

SaveOutcome saveEntry(const StoreApi& store, PhonebookDocument& document, const std::function<void()>& clearUndoHistory,
                      SaveRequest& request) {
    switch (compareEntries(request.opened, request.edited)) {
        case EntryChange::None:
            return SaveOutcome::NothingChanged;
        case EntryChange::FavouriteOnly:
            // An existing entry is rewritten with last argument 1 and without touching
            // regYear/regMonthDay, so its stored date stays. A new entry falls through to the full
            // write.
            if (!request.newEntry) {
                uint16_t id = request.id;
                if (store.TL_writeKojin(&request.edited, &id, kAllTabs, 1) != 0) return SaveOutcome::Failed;
                return SaveOutcome::FavouriteRewritten;
            }
            break;  // a new entry is written whole
        case EntryChange::Content:
            break;
    }
    request.edited.regYear = request.todayYear;
    request.edited.regMonthDay = request.todayMonthDay;
    // Id 0 lets the store choose the slot. The chosen id comes back through &id and is copied into
    // request.id on success.
    uint16_t id = request.newEntry ? 0 : request.id;
    int16_t result = store.TL_writeKojin(&request.edited, &id, kAllTabs, 0);
    if (result == kStoreFull && request.newEntry) {
        // Slots of entries waiting for deletion are freed for good before one
        // is reused: an undo action still holding the id would otherwise
        // delete the new entry at the next save.
        if (!document.pendingDeletions().empty() || !document.deferredDeletions().empty()) {
            // If committing fails, nothing is written.
            if (!document.commitPendingDeletions()) return SaveOutcome::Failed;
            if (clearUndoHistory) clearUndoHistory();
            // The retry again lets the store choose the id, as the first attempt did.
            id = 0;
            result = store.TL_writeKojin(&request.edited, &id, kAllTabs, 0);
        }
    }
    // This is reached for a full store on an existing entry, for a new entry with nothing pending,
    // or when the retry is full too.
    if (result == kStoreFull) return SaveOutcome::StoreFull;
    if (result != 0) return SaveOutcome::Failed;
    // Only a successful write updates request.id; on StoreFull or Failed it keeps the opened id.
    request.id = id;
    return SaveOutcome::Written;
}

}  // namespace zentorix::core::entry
