/*
 * Keeps a copy of each group record and an index from entry id to the group slots naming it. build
 * fills both from the whole-file image, and recordChanged keeps them current when a group is
 * rewritten. removeEverywhere edits only the copies of groups that name the entry and marks them
 * dirty. flush writes those copies back over their own places in the file, and pending shows a
 * copy not yet written.
 */
#include "membership.h"

#include <algorithm>

#include "byte_order.h"
#include "file_io.h"
#include "group_codec.h"
#include "store_state.h"
#include "zentorix/store.h"

namespace zentorix::store {

void Membership::reset() {
    records_.clear();
    unreadable_.clear();
    holders_.clear();
    dirty_.clear();
    dirtySlots_.clear();
    unreadableCount_ = 0;
}

// The count changes only when the flag does, so repeated calls keep unreadableCount_ exact.
void Membership::setUnreadable(std::size_t index, bool unreadable) {
    if (unreadable_[index] == unreadable) return;
    unreadable_[index] = unreadable;
    unreadableCount_ += unreadable ? 1 : -1;
}

// Ids outside 1 to kSlotCount are skipped. An id named twice in a record is inserted or erased
// only once.
void Membership::link(uint16_t groupSlot, const std::vector<uint8_t>& record, bool add) {
    std::size_t count = 0;
    if (!groupMemberArea(record, count)) return;
    for (std::size_t i = 0; i < count; ++i) {
        const uint16_t id = loadU16(record.data() + kGroupSlotsOffset + 2 * i);
        if (id == 0 || id > kSlotCount) continue;
        // Kept sorted: an entry may be held by thousands of groups.
        auto& holders = holders_[id];
        const auto at = std::lower_bound(holders.begin(), holders.end(), groupSlot);
        const bool present = at != holders.end() && *at == groupSlot;
        if (add && !present) holders.insert(at, groupSlot);
        if (!add && present) holders.erase(at);
    }
}

void Membership::build(const Store& store) {
    reset();
    // holders_ has one extra row because entry ids start at 1; row 0 is unused.
    records_.assign(kSlotCount, {});
    unreadable_.assign(kSlotCount, 0);
    holders_.assign(kSlotCount + 1, {});
    dirty_.assign(kSlotCount, 0);
    // The group records are taken from the image of the whole file.
    std::span<const uint8_t> file;
    const bool wholeFile = store.wholeFile(file);
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& slot = store.front.groups[i];
        if (!slot.inUse()) continue;
        std::size_t count = 0;
        // The sum is widened to 64 bits so a large offset plus length cannot wrap and pass the
        // bound.
        const bool inFile = slot.length != 0 && slot.offset != 0 && uint64_t{slot.offset} + slot.length <= file.size();
        if (wholeFile && inFile) {
            const auto record = file.subspan(slot.offset, slot.length);
            records_[i].assign(record.begin(), record.end());
        }
        // Without a whole-file image, every group in use is marked unreadable, so removeEverywhere
        // stops at the first of them.
        if (!wholeFile || !inFile || !groupMemberArea(records_[i], count)) {
            setUnreadable(i, true);
            continue;
        }
        // Groups come in slot order, so a repeat of this group is at the back.
        const auto groupSlot = static_cast<uint16_t>(i + 1);
        for (std::size_t m = 0; m < count; ++m) {
            const uint16_t id = loadU16(records_[i].data() + kGroupSlotsOffset + 2 * m);
            if (id == 0 || id > kSlotCount) continue;
            auto& holders = holders_[id];
            if (holders.empty() || holders.back() != groupSlot) holders.push_back(groupSlot);
        }
    }
}

void Membership::recordChanged(uint16_t groupSlot, std::vector<uint8_t> record) {
    if (!ready()) return;
    // If the index is not yet built, there is nothing to update; build later reads the new record
    // from the file.
    const std::size_t i = groupSlot - 1u;
    link(groupSlot, records_[i], false);
    dirty_[i] = 0;  // the new record is in the file already
    std::size_t count = 0;
    setUnreadable(i, !groupMemberArea(record, count));
    records_[i] = std::move(record);
    link(groupSlot, records_[i], true);
}

int Membership::removeEverywhere(Store& store, uint16_t entryId) {
    if (!ready()) build(store);
    // kSlotCount stands for none, and the scan is skipped while no group is unreadable.
    int firstUnreadable = kSlotCount;
    for (int i = 0; i < kSlotCount && unreadableCount_ > 0; ++i) {
        if (unreadable_[i] && store.front.groups[i].inUse()) {
            firstUnreadable = i;
            break;
        }
    }
    std::vector<uint16_t>& holders = holders_[entryId];  // in group order
    std::vector<uint16_t> stillHolding;
    for (uint16_t groupSlot : holders) {
        const std::size_t i = groupSlot - 1u;
        const Slot& slot = store.front.groups[i];
        std::vector<uint8_t>& record = records_[i];
        std::size_t count = 0;
        // Groups at or after the first unreadable one are left as they are, as is a copy whose
        // size no longer matches its slot; all of these stay listed as holders.
        if (static_cast<int>(i) >= firstUnreadable || !slot.inUse() || record.size() != slot.length ||
            !groupMemberArea(record, count)) {
            stillHolding.push_back(groupSlot);
            continue;
        }
        uint8_t* slots = record.data() + kGroupSlotsOffset;
        int left = 0;
        bool cleared = false;
        for (std::size_t m = 0; m < count; ++m) {
            if (loadU16(slots + 2 * m) != entryId) continue;
            // Only the first occurrence is cleared per call. Example: a group naming entry 7 at
            // positions 0 and 3 loses position 0, keeps 3, and stays in holders_[7] for the next
            // call.
            if (cleared) {
                ++left;
                continue;
            }
            storeU16(slots + 2 * m, 0);
            // The 16-bit counts at 12 and 14 move by one in opposite directions.
            storeU16(record.data() + 12, static_cast<uint16_t>(loadU16(record.data() + 12) - 1));
            storeU16(record.data() + 14, static_cast<uint16_t>(loadU16(record.data() + 14) + 1));
            cleared = true;
        }
        // A slot is appended once each time it becomes dirty; flush uses dirty_ to skip a slot
        // listed twice.
        if (cleared && !dirty_[i]) {
            dirty_[i] = 1;
            dirtySlots_.push_back(groupSlot);
        }
        if (left > 0) stillHolding.push_back(groupSlot);
    }
    holders = std::move(stillHolding);
    // Groups before the unreadable one are still changed, and they stay pending when -1 is
    // returned.
    return firstUnreadable < kSlotCount ? TL_ERR_GENERAL : TL_OK;
}

const std::vector<uint8_t>* Membership::pending(uint16_t groupSlot) const {
    const std::size_t i = groupSlot - 1u;
    // An unbuilt index and slot 0, which wraps to a huge index, both give nullptr.
    return i < dirty_.size() && dirty_[i] ? &records_[i] : nullptr;
}

bool Membership::flush(const Store& store) {
    for (uint16_t groupSlot : dirtySlots_) {
        const std::size_t i = groupSlot - 1u;
        if (!dirty_[i]) continue;
        const Slot& slot = store.front.groups[i];
        // A failure returns at once with the rest still dirty and listed, so a later flush retries
        // them; records already written are no longer dirty.
        if (records_[i].size() != slot.length || !store.writeAt(slot.offset, records_[i])) {
            return false;
        }
        dirty_[i] = 0;
    }
    dirtySlots_.clear();
    return true;
}

}  // namespace zentorix::store
