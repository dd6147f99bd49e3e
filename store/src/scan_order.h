#pragma once

#include <cstdint>

#include "store_state.h"
#include "summary.h"
#include "zentorix/store.h"

namespace zentorix::store {

// Enumerations walk individual slots 1..9999, then group slots 1..5000.
inline const Slot& slotAt(const Store& store, int position) {
    return position < kSlotCount ? store.front.individuals[position] : store.front.groups[position - kSlotCount];
}

inline uint16_t idAt(int position) {
    return static_cast<uint16_t>(position < kSlotCount ? position + 1 : kGroupIdBase + (position - kSlotCount) + 1);
}

// Hands out the next slot in use at or after the cursor that passes the test:
// 0 with the summary filled, -1 when the summary cannot be read (the cursor
// moves on all the same). When none is left the call counts as handed out
// and leaves the buffer untouched, so that a header that overcounts ends in -1.
template <class Matches>
int handOutNext(const Store& store, ScanCursor& cursor, EntrySummary& out, Matches&& matches);

template <class Matches>
int handOutNext(const Store& store, ScanCursor& cursor, EntrySummary& out, Matches&& matches) {
    for (int pos = cursor.next; pos < kScanEnd; ++pos) {
        const Slot& slot = slotAt(store, pos);
        if (!slot.inUse() || !matches(slot)) continue;
        cursor.next = pos + 1;
        if (fillSummary(store, idAt(pos), out) != 0) return TL_ERR_GENERAL;
        ++cursor.handedOut;
        return 0;
    }
    cursor.next = kScanEnd;
    ++cursor.handedOut;
    return 0;
}

}  // namespace zentorix::store
