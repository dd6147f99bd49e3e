#pragma once

#include <cstdint>

#include "zentorix/store.h"

namespace zentorix::core {

// Entry ids: individual entries 1..9999 (their slot), groups from 0x4000 on;
// 0 and 0xFFFF stand for "none" (0 on a write asks for a new id).
inline constexpr std::uint16_t kNewEntryId = 0;
inline constexpr std::uint16_t kNoEntryId = 0xFFFF;
inline constexpr std::uint16_t kGroupIdBase = TL_GROUP_ID_BASE;
// The write tag that leaves an entry's favourites list as it is.
inline constexpr std::uint16_t kKeepFavourites = 0xFFFF;

constexpr bool isNoEntry(std::uint16_t id) {
    return id == kNewEntryId || id == kNoEntryId;
}
constexpr bool isGroupId(std::uint16_t id) {
    return id >= kGroupIdBase && id != kNoEntryId;
}
constexpr bool isIndividualId(std::uint16_t id) {
    return !isNoEntry(id) && id < kGroupIdBase;
}

}  // namespace zentorix::core
