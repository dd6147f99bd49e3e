#pragma once

// The rules of a group as the group sheet and the group choice apply them:
// the 50-member limit and its exemption, and the checks of OK.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "zentorix/core/entry/entry_save.h"
#include "zentorix/store.h"

namespace zentorix::core::group {

// Groups dated from this year on hold 50 members unless their stamp lifts
// the limit; the store cuts them to 50 at the next save otherwise.
inline constexpr std::uint16_t kFirstLimitedYear = 2004;
inline constexpr std::size_t kMemberLimit = 50;
// The most members the editor holds for one group; a stored group that
// names more is a damaged record.
inline constexpr std::size_t kMemberCapacity = 5000;

// Whether a group as stored is held to 50 members.
bool isLimited(const GroupRecord& record, const GroupStamp& stamp);
// The limit flag a group opens with in the sheet: true (exempt) for a new
// group and for one dated before 2004, else the stamp's unlimited byte.
bool limitLiftedAsOpened(bool newGroup, const GroupRecord& record, const GroupStamp& stamp);

enum class GroupCheck {
    Passed,
    LimitNotLifted,  // a limited group whose box is not ticked
    NameMissing,
    Duplicate,  // another group with the same name and reading, or the check failed
    NoMembers,  // a question, not a refusal
};

// The checks of OK in their order; the duplicate scan runs only when the
// first two pass.
GroupCheck checkGroup(bool limitLifted, std::string_view name, std::size_t memberCount,
                      const std::function<entry::DuplicateScan()>& findDuplicate);

// Another group (not waiting for its deletion) with the same name and
// reading as the edited one. With no groups, or more than the store can
// hold, no test is made.
entry::DuplicateScan findDuplicateGroup(const StoreApi& store, std::string_view name, std::string_view reading,
                                        std::uint16_t editedId, const std::function<bool(std::uint16_t)>& isPending);

enum class GroupChange { None, FavouriteOnly, Content };

struct GroupState {
    GroupRecord record{};  // date, name, reading, favourite
    std::vector<std::uint16_t> members;
    bool limitLifted = false;
};
// What changed between the group as opened and as edited: the date, the
// member count, the name, the reading, the limit flag or the members (in
// their order) make a content change.
GroupChange compareGroups(const GroupState& opened, const GroupState& edited);

}  // namespace zentorix::core::group
