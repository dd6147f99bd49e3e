#include "membership.h"

#include <algorithm>

#include "byte_order.h"
#include "group_codec.h"
#include "store_state.h"

namespace zentorix::store {

void Membership::reset() {
    records_.clear();
    unreadable_.clear();
    holders_.clear();
}

void Membership::link(uint16_t groupSlot, const std::vector<uint8_t>& record, bool add) {
    std::size_t count = 0;
    if (!groupMemberArea(record, count)) return;
    for (std::size_t i = 0; i < count; ++i) {
        const uint16_t id = loadU16(record.data() + kGroupSlotsOffset + 2 * i);
        if (id == 0 || id > kSlotCount) continue;
        auto& holders = holders_[id];
        const auto found = std::find(holders.begin(), holders.end(), groupSlot);
        if (add && found == holders.end()) holders.push_back(groupSlot);
        if (!add && found != holders.end()) holders.erase(found);
    }
}

void Membership::build(const Store& store) {
    records_.assign(kSlotCount, {});
    unreadable_.assign(kSlotCount, 0);
    holders_.assign(kSlotCount + 1, {});
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& slot = store.front.groups[i];
        if (!slot.inUse()) continue;
        std::size_t count = 0;
        if (store.readRecord(slot, records_[i]) != 0 || !groupMemberArea(records_[i], count)) {
            unreadable_[i] = 1;
            continue;
        }
        link(static_cast<uint16_t>(i + 1), records_[i], true);
    }
}

void Membership::recordChanged(uint16_t groupSlot, std::vector<uint8_t> record) {
    if (!ready()) return;
    const std::size_t i = groupSlot - 1u;
    link(groupSlot, records_[i], false);
    std::size_t count = 0;
    unreadable_[i] = groupMemberArea(record, count) ? 0 : 1;
    records_[i] = std::move(record);
    link(groupSlot, records_[i], true);
}

int Membership::removeEverywhere(Store& store, uint16_t entryId) {
    if (!ready()) build(store);
    int firstUnreadable = kSlotCount;
    for (int i = 0; i < kSlotCount; ++i) {
        if (unreadable_[i] && store.front.groups[i].inUse()) {
            firstUnreadable = i;
            break;
        }
    }
    std::vector<uint16_t> groups = holders_[entryId];
    std::sort(groups.begin(), groups.end());
    for (uint16_t groupSlot : groups) {
        const std::size_t i = groupSlot - 1u;
        if (static_cast<int>(i) >= firstUnreadable) break;
        const Slot& slot = store.front.groups[i];
        if (!slot.inUse()) continue;
        std::vector<uint8_t> record = records_[i];
        std::size_t count = 0;
        if (!groupMemberArea(record, count)) return -1;
        uint8_t* slots = record.data() + kGroupSlotsOffset;
        for (std::size_t m = 0; m < count; ++m) {
            if (loadU16(slots + 2 * m) != entryId) continue;
            storeU16(slots + 2 * m, 0);
            storeU16(record.data() + 12, static_cast<uint16_t>(loadU16(record.data() + 12) - 1));
            storeU16(record.data() + 14, static_cast<uint16_t>(loadU16(record.data() + 14) + 1));
            break;
        }
        if (store.rewriteRecord(slot, record) != 0) return -1;
        recordChanged(groupSlot, std::move(record));
    }
    return firstUnreadable < kSlotCount ? -1 : 0;
}

}  // namespace zentorix::store
