// The search enumeration over every entry and group, and the tab enumeration.
#include "api_guard.h"
#include "scan_order.h"
#include "store_state.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

// The low nibble is a tab (0..11), the high nibble a list (0..5), and tag 0 is refused. With a tab
// set, only the tab is compared: 0x23 gives mask 0x0F and value 3, so slots tagged 0x03 and 0x13
// both match. With tab 0 the whole list matches: 0x20 takes in every slot whose high nibble is 2.
bool tagSelector(uint8_t tag, uint8_t& mask, uint8_t& value) {
    const uint8_t tab = tag & 0x0F;
    const uint8_t list = tag >> 4;
    if (list > 5 || tab > 11 || tag == 0) return false;
    if (tab != 0) {
        mask = 0x0F;
        value = tab;
    } else {
        mask = 0xF0;
        value = tag;
    }
    return true;
}

// The matches are counted once, when the enumeration opens; a second open is refused until
// TL_closeTag clears the cursor.
int openTag(Store& store, uint8_t tag) {
    if (!store.isOpen() || store.tags.active) return TL_ERR_GENERAL;
    uint8_t mask = 0;
    uint8_t value = 0;
    if (!tagSelector(tag, mask, value)) return TL_ERR_GENERAL;
    uint16_t count = 0;
    for (int pos = 0; pos < kScanEnd; ++pos) {
        const Slot& slot = slotAt(store, pos);
        if (slot.inUse() && (slot.tag & mask) == value) ++count;
    }
    TagCursor cursor;
    cursor.active = true;
    cursor.total = count;
    cursor.tag = tag;
    cursor.mask = mask;
    cursor.value = value;
    store.tags = cursor;
    return 0;
}

int readTagData(Store& store, EntrySummary* summary, uint8_t tag) {
    TagCursor& cursor = store.tags;
    // The tag must be the one that was opened, and reads fail once handedOut reaches the total.
    if (!store.isOpen() || !cursor.active || cursor.tag != tag || summary == nullptr) return TL_ERR_GENERAL;
    if (cursor.total == 0 || cursor.handedOut >= cursor.total) return TL_ERR_GENERAL;
    // The same test as in openTag, so the slots handed out agree with the count.
    return handOutNext(store, cursor, *summary,
                       [&](const Slot& slot) { return (slot.tag & cursor.mask) == cursor.value; });
}

int beginSearch(Store& store, uint16_t* total) {
    if (!store.isOpen() || store.search.active || total == nullptr) return TL_ERR_GENERAL;
    ScanCursor cursor;
    cursor.active = true;
    // The total comes from the header counts, not from a count of slots in use.
    cursor.total = static_cast<uint16_t>(store.front.individualCount() + store.front.groupCount());
    store.search = cursor;
    *total = cursor.total;
    return 0;
}

int readSearchData(Store& store, EntrySummary* summary) {
    ScanCursor& cursor = store.search;
    if (!store.isOpen() || !cursor.active || summary == nullptr) return TL_ERR_GENERAL;
    if (cursor.total == 0 || cursor.handedOut >= cursor.total) return TL_ERR_GENERAL;
    return handOutNext(store, cursor, *summary, [](const Slot&) { return true; });
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" {

int16_t TL_openTag(uint8_t tag) {
    return guarded([&] { return openTag(theStore(), tag); });
}

int16_t TL_readTagWeightCount(uint8_t tag, uint16_t* count) {
    return guarded([&] {
        if (count == nullptr) return TL_ERR_GENERAL;
        const TagCursor& cursor = theStore().tags;
        // On any mismatch the count is set to 0, so the caller never reads a stale value.
        if (!theStore().isOpen() || !cursor.active || cursor.tag != tag) {
            *count = 0;
            return TL_ERR_GENERAL;
        }
        *count = cursor.total;
        return TL_OK;
    });
}

int16_t TL_readTagData(EntrySummary* summary, uint8_t tag) {
    return guarded([&] { return readTagData(theStore(), summary, tag); });
}

// Not guarded: the cursor is reset whether or not a store is open.
int16_t TL_closeTag(void) {
    theStore().tags = TagCursor{};
    return 0;
}

int16_t TL_beginSRCH(uint16_t* total) {
    return guarded([&] { return beginSearch(theStore(), total); });
}

int16_t TL_readSrchData(EntrySummary* summary) {
    return guarded([&] { return readSearchData(theStore(), summary); });
}

int16_t TL_endSRCH(void) {
    theStore().search = ScanCursor{};
    return 0;
}

}  // extern "C"
