#pragma once

// Every entry of the open phonebook through the store's eleven tab lists,
// the way the group sheet and the group choice fill their lists.

#include <cstdint>
#include <functional>

#include "zentorix/core/store_binding.h"

namespace zentorix::core::group {

// The step that failed, as the error message numbers it (after 8).
enum class TabWalkStep : int { None = 0, Open = 56, Close = 57, Count = 58, Read = 59 };

// Calls visit for every entry of tabs 1 to 11; stops at the first failure.
TabWalkStep walkTabs(const StoreApi& store, const std::function<void(const EntrySummary&)>& visit);

}  // namespace zentorix::core::group
