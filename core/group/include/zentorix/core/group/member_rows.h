#pragma once

// The individual entries of the phonebook as rows of the group sheet's
// member lists: name, reading, fax number and the first company line.

#include <cstdint>
#include <functional>
#include <vector>

#include "zentorix/core/group/tab_walk.h"
#include "zentorix/picker/picker_rows.h"

namespace zentorix::core::group {

// The display items of the member lists' text columns.
inline constexpr int kMemberListItems[] = {2, 3, 5, 4};

picker::PickerRow memberRow(const EntrySummary& summary);

struct MemberRows {
    std::vector<picker::PickerRow> rows;  // in tab order
    TabWalkStep failedStep = TabWalkStep::None;
};

// Every individual entry not waiting for its deletion.
MemberRows readMemberRows(const StoreApi& store, const std::function<bool(std::uint16_t)>& isPending);

}  // namespace zentorix::core::group
