#pragma once

// The store side of the individual entry sheet: reading the entry it opens,
// the duplicate test of OK, and writing the entry afterwards.

#include <cstdint>
#include <functional>
#include <optional>

#include "zentorix/core/document.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/store.h"

namespace zentorix::core::entry {

// The entry the sheet opens; nullopt when the store cannot read it (then the
// sheet must not open: OK would write a stale record over the entry).
std::optional<KojinRecord> readEntry(const StoreApi& store, uint16_t id);

struct DuplicateScan {
    bool failed = false;       // the enumeration of the phonebook failed
    uint16_t duplicateId = 0;  // another entry with the same key fields, 0 for none
};
// Walks every individual entry and finds one, other than editedId, whose
// name, reading, affiliation, fax number and address type equal the record's.
DuplicateScan findDuplicate(const StoreApi& store, const KojinRecord& record, uint16_t editedId);

enum class SaveOutcome {
    Written,             // the entry was written; id holds its id
    FavouriteRewritten,  // only its favourites list changed (the date stays)
    NothingChanged,
    StoreFull,  // no free slot even after the pending deletions were committed
    Failed,
};

struct SaveRequest {
    bool newEntry = false;  // New and Paste: the store picks the id
    uint16_t id = 0;        // the entry's id when it was opened; the written id afterwards
    KojinRecord opened{};   // as the sheet opened it
    KojinRecord edited{};   // as OK left it
    uint16_t todayYear = 0;
    uint16_t todayMonthDay = 0;
};

// Writes the edited entry when anything changed. A full store first has its
// pending deletions committed (and the undo history, whose actions hold the
// freed ids, cleared through clearUndoHistory) before the write is retried,
// so that no undo or later save can delete the entry written into a freed
// slot.
SaveOutcome saveEntry(const StoreApi& store, PhonebookDocument& document, const std::function<void()>& clearUndoHistory,
                      SaveRequest& request);

}  // namespace zentorix::core::entry
