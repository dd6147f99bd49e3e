#pragma once

// The groups an individual entry belongs to, as its sheet's Select Groups
// dialog offers them, and the writing of the choice once the entry is saved.

#include <cstdint>
#include <functional>
#include <vector>

#include "zentorix/core/group/tab_walk.h"
#include "zentorix/core/store_binding.h"

namespace zentorix::core::group {

struct ChoosableGroup {
    std::uint16_t id = 0;
    GroupRecord record{};
    bool holdsEntry = false;
    bool limited = false;  // dated 2004 or later and not exempt by its stamp
    // The same member twice, a member the store cannot read, more members
    // than a limited group may hold, or fewer than the stored count names.
    bool inconsistent = false;
    std::size_t membersRead = 0;

    // Whether the entry may be added to or taken out of this group.
    bool mayChange() const { return !limited && !inconsistent; }
    // Whether the group is offered to take the entry: a limited group that
    // already holds 50 members is not.
    bool offered() const;
};

struct GroupListing {
    std::vector<ChoosableGroup> groups;  // in tab order
    TabWalkStep failedStep = TabWalkStep::None;
    std::uint16_t failedGroup = 0;  // a group that could not be opened or read
};

// Every group of the phonebook that is not waiting for its deletion, with its
// members read from the group table; entryId 0 (a new entry) is in none.
GroupListing listGroups(const StoreApi& store, std::uint16_t entryId, const std::function<bool(std::uint16_t)>& isPending);

struct GroupChoice {
    std::vector<std::uint16_t> memberOf;   // the groups the entry is to be in
    std::vector<std::uint16_t> available;  // the groups it is not to be in
};

// Writes the choice for a saved entry: the entry is appended to each group
// of memberOf that does not hold it and taken out of each group of
// available that does; groups whose membership stays are not rewritten.
// Each group keeps its stamp's unlimited byte. False when a group could not
// be read or written (the others are still done).
bool applyGroupChoice(const StoreApi& store, std::uint16_t entryId, const GroupChoice& choice,
                      std::uint16_t versionWord);

}  // namespace zentorix::core::group
