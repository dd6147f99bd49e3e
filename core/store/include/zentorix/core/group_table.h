#pragma once

// Every group's record and member ids, read from the store in one pass: for
// the dialogs that list all groups, where reading each group through the
// open-group cursor would copy every member's whole summary.

#include <cstdint>
#include <span>
#include <vector>

#include "zentorix/core/store_binding.h"

namespace zentorix::core {

class GroupTable {
public:
    // The table of the open store; ok() is false when the store refused it.
    static GroupTable read(const StoreApi& store);

    bool ok() const { return ok_; }
    // The row of a group slot in use; nullptr for any other id.
    const GroupTableRow* find(std::uint16_t groupId) const;
    // A row's members as the open-group cursor hands them out, and the
    // result it gives for each (0, or -4 for an entry it cannot read).
    std::span<const std::uint16_t> memberIds(const GroupTableRow& row) const;
    std::span<const std::int16_t> memberResults(const GroupTableRow& row) const;

private:
    bool ok_ = false;
    std::vector<GroupTableRow> rows_;  // by group id
    std::vector<std::uint16_t> ids_;
    std::vector<std::int16_t> results_;
};

}  // namespace zentorix::core
