// The group table: every group's record and member ids in one pass, for
// dialogs that list all groups. The open-group cursor decodes its group again
// for every member and copies each member's whole summary; here each group
// is decoded once and each entry is checked once, however many groups name it.
#include <vector>

#include "api_guard.h"
#include "group_codec.h"
#include "store_state.h"
#include "summary.h"
#include "text_rules.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

constexpr uint16_t kNoEntry = 0xFFFF;

// Whether each entry's summary can be read, found on first need.
class MemberResults {
public:
    explicit MemberResults(const Store& store) : store_(store), known_(kSlotCount + 1, kUnknown) {}
    int16_t of(uint16_t id) {
        int8_t& known = known_[id];
        if (known == kUnknown) known = summaryReadable(store_, id) ? TL_OK : TL_ERR_MISSING_MEMBER;
        return known;
    }

private:
    static constexpr int8_t kUnknown = 1;
    const Store& store_;
    std::vector<int8_t> known_;
};

// The row of one group, as TL_openGroup and TL_readGroupData fill it.
bool fillRow(const Store& store, int slotNumber, std::span<const uint8_t> bytes, StoredGroup& g, GroupTableRow& row) {
    if (!decodeGroup(bytes, g)) return false;
    if (!copyToBuffer(g.name, row.record.name) || !copyToBuffer(g.reading, row.record.reading)) return false;
    row.record.regYear = g.regYear;
    row.record.regMonthDay = g.regMonthDay;
    row.record.memberCount = g.live;
    row.record.favourite = store.front.groups[slotNumber - 1].tag >> 4;
    fillStamp(g.stamp, row.stamp);
    return true;
}

// Lists a group's members as the cursor hands them out (see TL_readGroupMember).
template <class Add>
void listMembers(const StoredGroup& g, MemberResults& results, Add&& add) {
    for (std::size_t i = 0; i < g.slotCount; ++i) {
        const uint16_t id = g.member(i);
        if (id == 0) continue;
        if (id > kSlotCount) {
            add(id == kNoEntry ? uint16_t{0} : id, int16_t{TL_ERR_MISSING_MEMBER});
            return;
        }
        add(id, results.of(id));
    }
}

int readGroupTable(const Store& store, GroupTableRow* rows, uint16_t rowCapacity, uint16_t* rowCount,
                   uint16_t* memberIds, int16_t* memberResults, uint32_t memberCapacity, uint32_t* memberTotal) {
    if (!store.isOpen() || rowCount == nullptr || memberTotal == nullptr) return TL_ERR_GENERAL;
    if ((rowCapacity > 0 && rows == nullptr) ||
        (memberCapacity > 0 && (memberIds == nullptr || memberResults == nullptr))) {
        return TL_ERR_GENERAL;
    }
    MemberResults results(store);
    uint16_t rowsNeeded = 0;
    uint32_t membersNeeded = 0;
    StoredGroup g;
    GroupTableRow scratch{};
    for (int slotNumber = 1; slotNumber <= kGroupLimit; ++slotNumber) {
        const Slot& slot = store.front.groups[slotNumber - 1];
        if (!slot.inUse()) continue;
        GroupTableRow& row = rowsNeeded < rowCapacity ? rows[rowsNeeded] : scratch;
        ++rowsNeeded;
        row = GroupTableRow{};
        row.groupId = static_cast<uint16_t>(kGroupIdBase + slotNumber);
        row.firstMember = membersNeeded;
        std::span<const uint8_t> bytes;
        if (store.recordView(slot, bytes) != TL_OK || !fillRow(store, slotNumber, bytes, g, row)) {
            const uint16_t id = row.groupId;
            row = GroupTableRow{};
            row.groupId = id;
            row.result = TL_ERR_GENERAL;
            row.firstMember = membersNeeded;
            continue;
        }
        listMembers(g, results, [&](uint16_t id, int16_t result) {
            if (membersNeeded < memberCapacity) {
                memberIds[membersNeeded] = id;
                memberResults[membersNeeded] = result;
            }
            ++membersNeeded;
            ++row.memberTotal;
        });
    }
    *rowCount = rowsNeeded;
    *memberTotal = membersNeeded;
    return rowsNeeded <= rowCapacity && membersNeeded <= memberCapacity ? TL_OK : TL_ERR_GENERAL;
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" {

int16_t TL_readGroupTable(GroupTableRow* rows, uint16_t rowCapacity, uint16_t* rowCount, uint16_t* memberIds,
                          int16_t* memberResults, uint32_t memberCapacity, uint32_t* memberTotal) {
    return guarded([&] {
        return readGroupTable(theStore(), rows, rowCapacity, rowCount, memberIds, memberResults, memberCapacity,
                              memberTotal);
    });
}

}  // extern "C"
