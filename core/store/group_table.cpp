#include "zentorix/core/group_table.h"

#include <algorithm>

namespace zentorix::core {

namespace {

// Room for full groups of 50 at the first try; a phonebook with larger
// groups is read again with the room the store says it needs.
constexpr std::uint32_t kFirstMemberRoom = std::uint32_t{TL_MAX_GROUPS} * 51;

}  // namespace

GroupTable GroupTable::read(const StoreApi& store) {
    GroupTable table;
    std::uint16_t rowCount = TL_MAX_GROUPS;
    std::uint32_t memberTotal = kFirstMemberRoom;
    for (int attempt = 0; attempt < 2; ++attempt) {
        table.rows_.resize(rowCount);
        table.ids_.resize(memberTotal);
        table.results_.resize(memberTotal);
        const std::uint16_t rowRoom = rowCount;
        const std::uint32_t memberRoom = memberTotal;
        const std::int16_t result = store.TL_readGroupTable(table.rows_.data(), rowRoom, &rowCount, table.ids_.data(),
                                                            table.results_.data(), memberRoom, &memberTotal);
        if (result == TL_OK) {
            table.rows_.resize(rowCount);
            table.ids_.resize(memberTotal);
            table.results_.resize(memberTotal);
            table.ok_ = true;
            return table;
        }
        // Anything but a lack of room is the store's refusal.
        if (rowCount <= rowRoom && memberTotal <= memberRoom) break;
    }
    return GroupTable{};
}

const GroupTableRow* GroupTable::find(std::uint16_t groupId) const {
    auto found = std::lower_bound(rows_.begin(), rows_.end(), groupId,
                                  [](const GroupTableRow& row, std::uint16_t id) { return row.groupId < id; });
    return found != rows_.end() && found->groupId == groupId ? &*found : nullptr;
}

std::span<const std::uint16_t> GroupTable::memberIds(const GroupTableRow& row) const {
    return std::span<const std::uint16_t>(ids_).subspan(row.firstMember, row.memberTotal);
}

std::span<const std::int16_t> GroupTable::memberResults(const GroupTableRow& row) const {
    return std::span<const std::int16_t>(results_).subspan(row.firstMember, row.memberTotal);
}

}  // namespace zentorix::core
