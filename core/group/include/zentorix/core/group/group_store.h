#pragma once

// The store side of the group sheet: reading the group it opens and writing
// it after OK, with the clean-up of members whose entries were deleted.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "zentorix/core/document.h"
#include "zentorix/core/group/group_rules.h"
#include "zentorix/core/group_table.h"
#include "zentorix/core/store_binding.h"

namespace zentorix::core::group {

// The step of a failed read, as the error message numbers it (after 8).
enum class GroupReadStep : int { None = 0, Open = 66, Close = 67, Member = 68, Data = 70 };

struct OpenedGroup {
    std::uint16_t id = 0;
    GroupRecord record{};
    GroupStamp stamp{};
    bool limitLifted = false;
    // In member order, without members waiting for their deletion; members
    // whose entries the store has deleted stay until the save cleans them up.
    std::vector<std::uint16_t> members;
};

struct GroupRead {
    std::optional<OpenedGroup> group;  // nothing when any step failed
    GroupReadStep failedStep = GroupReadStep::None;
};

// Reads a whole group or nothing: a sheet opened on part of a group would
// write that part over the group at OK. A group that names more members
// than `capacity`, or a member the store cannot place, is a damaged record.
GroupRead readGroup(const StoreApi& store, std::uint16_t id, const std::function<bool(std::uint16_t)>& isPending,
                    std::size_t capacity = kMemberCapacity);
// The same from a group table, for callers that read many groups; a group
// the table could not read fails at the open step.
GroupRead readGroup(const StoreApi& store, const GroupTable& table, std::uint16_t id,
                    const std::function<bool(std::uint16_t)>& isPending, std::size_t capacity = kMemberCapacity);

enum class GroupSaveOutcome {
    Written,             // the group was written and cleaned; id holds its id
    FavouriteRewritten,  // only its favourites list changed (the date stays)
    NothingChanged,
    StoreFull,  // no free group slot even after the pending deletions were committed
    Failed,
    CleanupFailed,  // written, but its members could not be checked afterwards
};

struct GroupSaveRequest {
    bool newGroup = false;  // New: the store picks the id
    std::uint16_t id = 0;   // the group's id when it was opened; the written id afterwards
    GroupState opened;
    GroupState edited;
    std::uint16_t todayYear = 0;
    std::uint16_t todayMonthDay = 0;
    std::uint16_t versionWord = 0;
};

// Writes the edited group when anything changed, stamped with the program's
// version word and the limit flag. A full group table first has the pending
// deletions committed (and the undo history, whose actions hold the freed
// ids, cleared through clearUndoHistory) before the write is retried, so no
// undo or later save can delete the group written into a freed slot.
GroupSaveOutcome saveGroup(const StoreApi& store, PhonebookDocument& document,
                           const std::function<void()>& clearUndoHistory, GroupSaveRequest& request);

// Takes the members whose entries the store has deleted out of a group;
// false when the group cannot be read or names an entry the store cannot
// place.
bool cleanDeletedMembers(const StoreApi& store, std::uint16_t groupId);

}  // namespace zentorix::core::group
