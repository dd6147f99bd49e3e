// Individual entries: read, write, delete by id.
#include "entries.h"

#include "api_guard.h"
#include "kojin_codec.h"
#include "store_state.h"
#include "text_rules.h"
#include "zentorix/store.h"

namespace zentorix::store {

// False when the store is closed or slotOfId gives no slot for the id, so an out-of-range id never
// counts as deleted; true only for a real slot that is not in use.
bool isDeletedIndex(const Store& store, uint16_t id) {
    if (!store.isOpen()) return false;
    const Slot* slot = slotOfId(store, id);
    return slot != nullptr && !slot->inUse();
}

int deleteEntry(Store& store, uint16_t id) {
    // Taken before anything changes, so that deleting an already free id leaves the counts alone
    // while still taking it out of every group and freeing the slot again.
    const bool wasFree = isDeletedIndex(store, id);
    if (store.ensureWorkingCopy() != 0) return TL_ERR_GENERAL;
    if (id < 1 || id > kSlotCount) return TL_ERR_GENERAL;
    // Group membership goes first; a failure here returns before the counts or the slot are
    // touched.
    if (store.membership.removeEverywhere(store, id) != 0) return TL_ERR_GENERAL;
    Slot& slot = store.front.individuals[id - 1];
    FrontPart& front = store.front;
    if (!wasFree) {
        front.setIndividualCount(static_cast<uint16_t>(front.individualCount() - 1));
        // The IP-fax count is kept apart from the individual count and drops only when the freed
        // slot held an IP entry.
        if (slot.kind == kIndividualIp) front.setIpFaxCount(static_cast<uint16_t>(front.ipFaxCount() - 1));
    }
    // Only the kind changes; tag, length and offset stay in the slot.
    slot.kind = kFree;
    store.slotFreed(false, id);
    return 0;
}

namespace {

int readEntry(Store& store, KojinRecord* record, uint16_t id) {
    if (!store.isOpen() || record == nullptr || id < 1 || id > kSlotCount) return TL_ERR_GENERAL;
    const Slot& slot = store.front.individuals[id - 1];
    std::span<const uint8_t> bytes;
    StoredKojin entry;
    if (store.recordView(slot, bytes) != 0 || !decodeKojin(bytes, entry)) return TL_ERR_GENERAL;
    KojinRecord filled{};
    if (!fillRecord(entry, filled)) return TL_ERR_GENERAL;
    // The favourite list lives in the slot tag's high nibble, not in the record bytes: a tag of
    // 0x25 reads back as favourite 2.
    filled.favourite = slot.tag >> 4;
    *record = filled;
    return 0;
}

int writeEntry(Store& store, const KojinRecord* record, uint16_t* id, uint16_t writeTag, uint32_t tabOnly) {
    if (!store.isOpen() || record == nullptr || id == nullptr) return TL_ERR_GENERAL;
    uint16_t target = *id;
    // An id of 0 asks for a new entry in the lowest free individual slot, and the chosen id is
    // written back through id.
    const bool wasFree = target != 0 && isDeletedIndex(store, target);
    if (const int code = store.ensureWorkingCopy(); code != 0) return code;
    FrontPart& front = store.front;
    if (target == 0) {
        const int free = store.lowestFree(false);
        if (free == 0) return TL_STORE_FULL;
        target = static_cast<uint16_t>(free);
    } else if (target > kSlotCount) {
        return TL_ERR_GENERAL;
    }
    Slot& slot = front.individuals[target - 1];
    // Low nibble is the tab from the reading, high nibble the favourite: tab 3 with favourite 1
    // gives 0x13.
    const auto tag = static_cast<uint8_t>(tabOfReading(bufferText(record->reading)) + record->favourite * 16);
    // A tab-only write changes just this tag: no record is appended and the kind and counts stay.
    if (tabOnly != 0) {
        slot.tag = tag;
        return 0;
    }

    const std::vector<uint8_t> bytes = encodeKojin(fromRecord(*record), KojinLayout::EntryWrite);
    uint32_t offset = 0;
    // The new bytes are appended and the slot is pointed at them; the old record stays where it
    // was in the file.
    if (store.appendRecord(bytes, offset) != 0) return TL_ERR_GENERAL;
    const uint8_t kind = record->addressType == 1 ? kIndividualIp : kIndividual;
    // An in-use slot changing between plain and IP kinds moves the IP-fax count by one.
    if (slot.kind == kIndividual && kind == kIndividualIp) {
        front.setIpFaxCount(static_cast<uint16_t>(front.ipFaxCount() + 1));
    } else if (slot.kind == kIndividualIp && kind == kIndividual) {
        front.setIpFaxCount(static_cast<uint16_t>(front.ipFaxCount() - 1));
    }
    // Uses the caller's original id, since target has been filled in by now: a new or reused free
    // slot adds one entry.
    if (*id == 0 || wasFree) {
        front.setIndividualCount(static_cast<uint16_t>(front.individualCount() + 1));
        if (record->addressType == 1) front.setIpFaxCount(static_cast<uint16_t>(front.ipFaxCount() + 1));
    }
    slot = Slot{kind, tag, static_cast<uint16_t>(bytes.size()), offset};

    // Sized kSlotCount + 1 so that ids index directly; after TL_initKojinFlag clears them, the
    // next write allocates them again.
    if (store.writeMarks.empty()) {
        store.writeMarks.assign(kSlotCount + 1, 0);
        store.writeTags.assign(kSlotCount + 1, 0);
    }
    store.writeMarks[target] = 1;
    // 0xFFFF leaves the earlier write tag for this id unchanged.
    if (writeTag != 0xFFFF) store.writeTags[target] = writeTag;
    *id = target;
    return 0;
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" {

int16_t TL_readKojin(KojinRecord* record, uint16_t id) {
    return guarded([&] { return readEntry(theStore(), record, id); });
}

int16_t TL_writeKojin(const KojinRecord* record, uint16_t* id, uint16_t writeTag, uint32_t tabOnly) {
    return guarded([&] { return writeEntry(theStore(), record, id, writeTag, tabOnly); });
}

int16_t TL_delKojin(uint16_t id) {
    return guarded([&] {
        Store& store = theStore();
        // The open check is made here because deleteEntry itself does not refuse a closed store.
        return store.isOpen() ? deleteEntry(store, id) : TL_ERR_GENERAL;
    });
}

int16_t TL_IsDeletedIndex(uint16_t id) {
    return guarded([&] { return isDeletedIndex(theStore(), id) ? 1 : 0; });
}

int16_t TL_initKojinFlag(void) {
    return guarded([&] {
        Store& store = theStore();
        store.writeMarks.clear();
        store.writeTags.clear();
        return 0;
    });
}

int16_t TL_setErrWeightOfNickNameFlag(uint32_t value) {
    nicknameWeightFlag = value;
    return 0;
}

uint32_t TL_getErrWeightOfNickNameFlag(void) {
    return nicknameWeightFlag;
}

}  // extern "C"
