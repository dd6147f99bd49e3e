// Damaged phonebooks: a file cut short or with bytes changed in its front part
// still opens (the open reads only the header and the index tables), but its
// slots then point at records that are not there or are not records. These
// functions find such slots and, for a caller that wants to keep the rest,
// free them in the working copy.
#include <memory>

#include "api_guard.h"
#include "group_codec.h"
#include "kojin_codec.h"
#include "store_state.h"
#include "summary.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

// A record inside the index tables is a changed offset, whatever its bytes look like.
bool inRecordArea(const Store& store, const Slot& slot) {
    return slot.offset >= store.front.recordsStart;
}

// What the reads below decode into, made once for the whole check: only
// whether a record decodes matters, and clearing a full record for each of
// 10,000 entries would cost more than the decoding.
struct Scratch {
    StoredKojin entry;
    KojinRecord record{};
    EntrySummary summary{};
    StoredGroup group;
};

// Whether an individual slot's record can be read both ways the store hands
// entries out: as a summary (the enumeration) and as a full record.
bool individualReadable(const Store& store, const Slot& slot, uint16_t id, Scratch& scratch) {
    if ((slot.kind != kIndividual && slot.kind != kIndividualIp) || !inRecordArea(store, slot)) return false;
    std::span<const uint8_t> bytes;
    if (store.recordView(slot, bytes) != TL_OK || bytes.empty()) return false;
    if (bytes[0] != kIndividual && bytes[0] != kIndividualIp) return false;
    return decodeKojin(bytes, scratch.entry) && fillRecord(scratch.entry, scratch.record, store.front.fileVersion) &&
           fillSummaryFromRecord(bytes, id, scratch.summary) == TL_OK;
}

bool groupReadable(const Store& store, const Slot& slot, uint16_t slotNumber, Scratch& scratch) {
    if (slot.kind != kGroup) return false;
    std::span<const uint8_t> bytes;
    // A group changed by a deletion is read from the membership index until it is written back.
    if (const std::vector<uint8_t>* changed = store.membership.pending(slotNumber)) {
        bytes = *changed;
    } else if (!inRecordArea(store, slot) || store.recordView(slot, bytes) != TL_OK) {
        return false;
    }
    if (bytes.empty() || bytes[0] != kGroup) return false;
    return decodeGroup(bytes, scratch.group) &&
           fillSummaryFromRecord(bytes, static_cast<uint16_t>(kGroupIdBase + slotNumber), scratch.summary) == TL_OK;
}

struct Findings {
    StoreDamage damage{};
    std::vector<uint16_t> unreadable;  // entry ids, individuals first
};

Findings inspect(const Store& store) {
    Findings found;
    auto scratch = std::make_unique<Scratch>();
    StoreDamage& d = found.damage;
    d.headerIndividuals = store.front.individualCount();
    d.headerGroups = store.front.groupCount();
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& slot = store.front.individuals[i];
        if (!slot.inUse()) continue;
        ++d.individuals;
        const auto id = static_cast<uint16_t>(i + 1);
        if (!individualReadable(store, slot, id, *scratch)) found.unreadable.push_back(id);
    }
    d.unreadableIndividuals = static_cast<uint16_t>(found.unreadable.size());
    for (int i = 0; i < kGroupLimit; ++i) {
        const Slot& slot = store.front.groups[i];
        if (!slot.inUse()) continue;
        ++d.groups;
        if (!groupReadable(store, slot, static_cast<uint16_t>(i + 1), *scratch)) {
            found.unreadable.push_back(static_cast<uint16_t>(kGroupIdBase + i + 1));
        }
    }
    d.unreadableGroups = static_cast<uint16_t>(found.unreadable.size() - d.unreadableIndividuals);
    d.firstUnreadable = found.unreadable.empty() ? 0 : found.unreadable.front();
    return found;
}

bool isDamaged(const StoreDamage& d) {
    return d.headerIndividuals != d.individuals || d.headerGroups != d.groups || d.unreadableIndividuals != 0 ||
           d.unreadableGroups != 0;
}

int checkDataBase(const Store& store, StoreDamage* damage) {
    if (!store.isOpen()) return TL_ERR_GENERAL;
    const Findings found = inspect(store);
    if (damage != nullptr) *damage = found.damage;
    return isDamaged(found.damage) ? 1 : 0;
}

int salvageDataBase(Store& store) {
    if (!store.isOpen()) return TL_ERR_GENERAL;
    // The fixes live in the in-memory index, which the working copy reads afresh when it is made.
    if (const int code = store.ensureWorkingCopy(); code != 0) return code;
    if (!store.flushPending()) return TL_ERR_GENERAL;
    const Findings found = inspect(store);
    for (uint16_t id : found.unreadable) *slotOfId(store, id) = Slot{};
    uint16_t individuals = 0;
    uint16_t ipFax = 0;
    for (const Slot& slot : store.front.individuals) {
        if (!slot.inUse()) continue;
        ++individuals;
        if (slot.kind == kIndividualIp) ++ipFax;
    }
    uint16_t groups = 0;
    for (int i = 0; i < kGroupLimit; ++i) {
        if (store.front.groups[i].inUse()) ++groups;
    }
    store.front.setIndividualCount(individuals);
    store.front.setGroupCount(groups);
    store.front.setIpFaxCount(ipFax);
    // Groups that named a freed entry or were freed themselves are read again when next needed.
    store.membership.reset();
    store.freeHint[0] = store.freeHint[1] = 0;
    store.search = ScanCursor{};
    store.tags = TagCursor{};
    store.group = GroupCursor{};
    return TL_OK;
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" {

int16_t TL_checkDataBase(StoreDamage* damage) {
    return guarded([&] { return checkDataBase(theStore(), damage); });
}

int16_t TL_salvageDataBase(void) {
    return guarded([&] { return salvageDataBase(theStore()); });
}

}  // extern "C"
