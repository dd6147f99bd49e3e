// Groups: the open-group cursor, whole-group writes, member removal in place.
#include "api_guard.h"
#include "byte_order.h"
#include "entries.h"
#include "group_codec.h"
#include "store_state.h"
#include "summary.h"
#include "text_rules.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

// Ids 16,385 to 26,383 name group slots, but new groups only get slots 1 to 5,000 (ids up to
// 21,384).
constexpr uint16_t kFirstGroupId = kGroupIdBase + 1;
constexpr uint16_t kLastGroupId = kGroupIdBase + kSlotCount;
constexpr uint16_t kLastCreatedGroupId = kGroupIdBase + kGroupLimit;
constexpr uint16_t kNoEntry = 0xFFFF;

bool isGroupId(uint16_t id) {
    return id >= kFirstGroupId && id <= kLastGroupId;
}

// The cursor is reset before anything can fail, so a failed open leaves no group open. The record
// is decoded once to check it and kept as an owned copy that later cursor calls decode again.
int openGroup(Store& store, uint16_t id) {
    if (!store.isOpen() || !isGroupId(id)) return TL_ERR_GENERAL;
    store.group = GroupCursor{};
    const uint16_t slotNumber = static_cast<uint16_t>(id - kGroupIdBase);
    std::vector<uint8_t> record;
    StoredGroup g;
    if (store.readRecord(store.front.groups[slotNumber - 1], record) != 0 || !decodeGroup(record, g)) return TL_ERR_GENERAL;
    store.group = GroupCursor{true, slotNumber, std::move(record), 0};
    return 0;
}

int readGroupData(const Store& store, GroupRecord* record, GroupStamp* stamp) {
    const GroupCursor& cursor = store.group;
    if (!store.isOpen() || !cursor.open || record == nullptr) return TL_ERR_GENERAL;
    StoredGroup g;
    if (!decodeGroup(cursor.record, g)) return TL_ERR_GENERAL;
    // Fields go into a copy written back only when both texts fit, so a failure leaves the
    // caller's record as it was; the favourite is the slot tag's high nibble.
    GroupRecord filled = *record;
    if (!copyToBuffer(g.name, filled.name) || !copyToBuffer(g.reading, filled.reading)) return TL_ERR_GENERAL;
    filled.regYear = g.regYear;
    filled.regMonthDay = g.regMonthDay;
    filled.memberCount = g.live;
    filled.favourite = store.front.groups[cursor.slot - 1].tag >> 4;
    *record = filled;
    if (stamp != nullptr) fillStamp(g.stamp, *stamp);
    return 0;
}

int readGroupMember(Store& store, EntrySummary* member) {
    GroupCursor& cursor = store.group;
    if (!store.isOpen() || !cursor.open || member == nullptr) return TL_ERR_GENERAL;
    StoredGroup g;
    if (!decodeGroup(cursor.record, g)) return TL_ERR_GENERAL;
    // position counts members handed out, and zero ids are skipped. Example: [12, 0, 40, 0] gives
    // 12, 40, then TL_ERR_GENERAL. An id above 9,999 stops the walk with TL_ERR_MISSING_MEMBER
    // unless it is at the position and not 0xFFFF. position then stays put, so later members are
    // never reached.
    uint32_t ordinal = 0;
    uint16_t found = 0;
    for (std::size_t i = 0; i < g.slotCount; ++i) {
        const uint16_t id = g.member(i);
        if (id == 0) continue;
        if (id != kNoEntry && ordinal == cursor.position) {
            found = id;
            break;
        }
        if (id > kSlotCount) return TL_ERR_MISSING_MEMBER;
        ++ordinal;
    }
    if (found == 0) return TL_ERR_GENERAL;
    ++cursor.position;
    // The id goes out even when the entry cannot be read, so a caller can
    // take a member that names a deleted entry out of the group.
    member->entryId = found;
    if (found > kSlotCount) return TL_ERR_MISSING_MEMBER;
    return fillSummary(store, found, *member) == 0 ? 0 : TL_ERR_MISSING_MEMBER;
}

int writeGroup(Store& store, const GroupRecord* record, uint16_t* id, uint16_t count, const uint16_t* members,
               uint16_t writerVersion, uint8_t unlimited, uint32_t tabOnly) {
    if (!store.isOpen() || record == nullptr || id == nullptr || (count > 0 && members == nullptr)) return TL_ERR_GENERAL;
    uint16_t target = *id;
    // Taken before the working copy is made; it decides below whether the group count grows.
    const bool wasFree = target != 0 && isDeletedIndex(store, target);
    if (store.ensureWorkingCopy() != 0) return TL_ERR_GENERAL;
    FrontPart& front = store.front;
    if (target == 0) {
        // Id 0 asks for the lowest free group slot; a slot beyond 5,000 gives TL_STORE_FULL.
        const int free = store.lowestFree(true);
        if (free == 0 || kGroupIdBase + free > kLastCreatedGroupId) return TL_STORE_FULL;
        target = static_cast<uint16_t>(kGroupIdBase + free);
    } else if (!isGroupId(target)) {
        return TL_ERR_GENERAL;
    }
    const uint16_t slotNumber = static_cast<uint16_t>(target - kGroupIdBase);
    Slot& slot = front.groups[slotNumber - 1];
    // Tag: the reading's tab in the low nibble and the favourites list in the high nibble. With
    // tabOnly set only the tag changes and no record is written.
    const auto tag = static_cast<uint8_t>(tabOfReading(bufferText(record->reading)) + record->favourite * 16);
    if (tabOnly != 0) {
        slot.tag = tag;
        return 0;
    }
    // A stored group holds at most every individual entry once.
    if (count > kSlotCount) return TL_ERR_GENERAL;

    // The list ends with one 0 counted as live, and cleared is 0: members [5, 9] store [5, 9, 0]
    // with live 3. A stamp is added only for a nonzero writerVersion.
    std::vector<uint16_t> slots(members, members + count);
    slots.push_back(0);
    const StampBytes stamp = makeStamp(front.ipFaxCount() > 0, writerVersion, unlimited);
    std::vector<uint8_t> bytes;
    encodeGroupInto(record->regYear, record->regMonthDay, slots, static_cast<uint16_t>(count + 1), 0,
                    bufferText(record->name), bufferText(record->reading), writerVersion != 0 ? &stamp : nullptr,
                    bytes);
    uint32_t offset = 0;
    if (store.appendRecord(bytes, offset) != 0) return TL_ERR_GENERAL;
    // The group count grows only for a new id or a slot that was deleted.
    if (*id == 0 || wasFree) front.setGroupCount(static_cast<uint16_t>(front.groupCount() + 1));
    slot = Slot{kGroup, tag, static_cast<uint16_t>(bytes.size()), offset};
    store.membership.recordChanged(slotNumber, std::move(bytes));
    *id = target;
    return 0;
}

int deleteGroup(Store& store, uint16_t id) {
    if (!store.isOpen()) return TL_ERR_GENERAL;
    const bool wasFree = isDeletedIndex(store, id);
    if (store.ensureWorkingCopy() != 0) return TL_ERR_GENERAL;
    if (!isGroupId(id)) return TL_ERR_GENERAL;
    // Only the slot's kind is cleared, and the record bytes stay where they were. The count drops
    // unless the slot was already deleted.
    store.front.groups[id - kGroupIdBase - 1].kind = kFree;
    store.slotFreed(true, id - kGroupIdBase);
    if (!wasFree) store.front.setGroupCount(static_cast<uint16_t>(store.front.groupCount() - 1));
    return 0;
}

int deleteMember(Store& store, uint16_t memberId, uint16_t groupId) {
    if (!store.isOpen() || store.ensureWorkingCopy() != 0 || !isGroupId(groupId)) return TL_ERR_GENERAL;
    const uint16_t slotNumber = static_cast<uint16_t>(groupId - kGroupIdBase);
    const Slot& slot = store.front.groups[slotNumber - 1];
    std::vector<uint8_t> record;
    std::size_t count = 0;
    if (store.readRecord(slot, record) != 0 || !groupMemberArea(record, count)) return TL_ERR_GENERAL;
    uint8_t* slots = record.data() + kGroupSlotsOffset;
    // The first matching id becomes 0, live drops by one and cleared grows by one, so the size
    // stays the same and the record is rewritten in place. Example: [5, 7, 0] with live 3,
    // removing 7, gives [5, 0, 0], live 2, cleared 1. No match gives TL_ERR_GENERAL.
    for (std::size_t i = 0; i < count; ++i) {
        if (loadU16(slots + 2 * i) != memberId) continue;
        storeU16(slots + 2 * i, 0);
        storeU16(record.data() + 12, static_cast<uint16_t>(loadU16(record.data() + 12) - 1));
        storeU16(record.data() + 14, static_cast<uint16_t>(loadU16(record.data() + 14) + 1));
        if (store.rewriteRecord(slot, record) != 0) return TL_ERR_GENERAL;
        store.membership.recordChanged(slotNumber, std::move(record));
        return 0;
    }
    return TL_ERR_GENERAL;
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" {

int16_t TL_openGroup(uint16_t id) {
    return guarded([&] { return openGroup(theStore(), id); });
}

int16_t TL_readGroupData(GroupRecord* record, GroupStamp* stamp) {
    return guarded([&] { return readGroupData(theStore(), record, stamp); });
}

int16_t TL_readGroupMember(EntrySummary* member) {
    return guarded([&] { return readGroupMember(theStore(), member); });
}

int16_t TL_closeGroup(void) {
    // Resets the cursor and returns 0 even when no group is open.
    theStore().group = GroupCursor{};
    return 0;
}

int16_t TL_writeGroup(const GroupRecord* record, uint16_t* id, uint16_t count, const uint16_t* members,
                      uint16_t writerVersion, uint8_t unlimited, uint32_t tabOnly) {
    return guarded(
        [&] { return writeGroup(theStore(), record, id, count, members, writerVersion, unlimited, tabOnly); });
}

int16_t TL_delGroupData(uint16_t id) {
    return guarded([&] { return deleteGroup(theStore(), id); });
}

int16_t TL_DelMemberInGroup(uint16_t memberId, uint16_t groupId) {
    return guarded([&] { return deleteMember(theStore(), memberId, groupId); });
}

}  // extern "C"
