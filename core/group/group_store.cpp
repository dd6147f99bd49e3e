#include "zentorix/core/group/group_store.h"

#include <algorithm>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/group_check.h"
#include "zentorix/core/store_cursors.h"

namespace zentorix::core::group {

namespace {

constexpr std::int16_t kStoreFull = TL_STORE_FULL;

bool isDeletedInStore(const StoreApi& store, std::uint16_t id) {
    return isIndividualId(id) && id <= TL_MAX_INDIVIDUALS && store.TL_IsDeletedIndex(id) == 1;
}

}  // namespace

namespace {

// The members as the store handed them out, judged: those waiting for their
// deletion left out, those of entries the store has deleted kept for the
// save to clean up, anything else unreadable failing the whole read.
GroupRead takeMembers(const StoreApi& store, OpenedGroup group, std::span<const std::uint16_t> ids,
                      std::span<const std::int16_t> results, const std::function<bool(std::uint16_t)>& isPending,
                      std::size_t capacity) {
    GroupRead read;
    // The live slot count includes the closing empty slot, so a whole group
    // hands out one member fewer. Whatever the count claims, no more than
    // `capacity` members are taken.
    const std::size_t handedOut = std::min<std::size_t>(ids.size(), group.record.memberCount);
    for (std::size_t at = 0; at < handedOut; ++at) {
        const bool deleted = results[at] == TL_ERR_MISSING_MEMBER && isDeletedInStore(store, ids[at]);
        if ((results[at] != TL_OK && !deleted) || at == capacity) {
            read.failedStep = GroupReadStep::Member;
            return read;
        }
        if (isPending && isPending(ids[at])) continue;
        group.members.push_back(ids[at]);
    }
    read.group = std::move(group);
    return read;
}

}  // namespace

GroupRead readGroup(const StoreApi& store, std::uint16_t id, const std::function<bool(std::uint16_t)>& isPending,
                    std::size_t capacity) {
    GroupRead read;
    OpenedGroup group;
    group.id = id;
    std::vector<std::uint16_t> ids;
    std::vector<std::int16_t> results;
    {
        GroupReader reader(store, id);
        if (!reader.opened()) {
            read.failedStep = GroupReadStep::Open;
            return read;
        }
        if (reader.readRecord(group.record, &group.stamp) != TL_OK) {
            read.failedStep = GroupReadStep::Data;
            return read;
        }
        // The walk ends when the store has no member left; one past the
        // capacity is enough to tell a group that holds too many.
        for (std::uint32_t slot = 0; slot < group.record.memberCount && ids.size() <= capacity; ++slot) {
            EntrySummary member{};
            const std::int16_t result = reader.readMember(member);
            if (result == TL_ERR_GENERAL) break;
            ids.push_back(member.entryId);
            results.push_back(result);
        }
    }
    // The reader closes the group; the store's close cannot fail.
    group.limitLifted = limitLiftedAsOpened(false, group.record, group.stamp);
    return takeMembers(store, std::move(group), ids, results, isPending, capacity);
}

GroupRead readGroup(const StoreApi& store, const GroupTable& table, std::uint16_t id,
                    const std::function<bool(std::uint16_t)>& isPending, std::size_t capacity) {
    const GroupTableRow* row = table.find(id);
    if (row == nullptr || row->result != TL_OK) return GroupRead{std::nullopt, GroupReadStep::Open};
    OpenedGroup group;
    group.id = id;
    group.record = row->record;
    group.stamp = row->stamp;
    group.limitLifted = limitLiftedAsOpened(false, group.record, group.stamp);
    return takeMembers(store, std::move(group), table.memberIds(*row), table.memberResults(*row), isPending, capacity);
}

bool cleanDeletedMembers(const StoreApi& store, std::uint16_t groupId) {
    GroupCheckFindings findings;
    return checkGroupMembers(store, groupId, true, findings);
}

GroupSaveOutcome saveGroup(const StoreApi& store, PhonebookDocument& document,
                           const std::function<void()>& clearUndoHistory, GroupSaveRequest& request) {
    switch (compareGroups(request.opened, request.edited)) {
        case GroupChange::None:
            return GroupSaveOutcome::NothingChanged;
        case GroupChange::FavouriteOnly:
            if (!request.newGroup) {
                std::uint16_t id = request.id;
                if (store.TL_writeGroup(&request.edited.record, &id, 0, nullptr, request.versionWord,
                                        request.edited.limitLifted ? 1 : 0, 1) != TL_OK) {
                    return GroupSaveOutcome::Failed;
                }
                return GroupSaveOutcome::FavouriteRewritten;
            }
            break;  // a new group is written whole
        case GroupChange::Content:
            break;
    }
    GroupRecord record = request.edited.record;
    record.regYear = request.todayYear;
    record.regMonthDay = request.todayMonthDay;
    const std::vector<std::uint16_t>& members = request.edited.members;
    if (members.size() > kMemberCapacity) return GroupSaveOutcome::Failed;
    const auto count = static_cast<std::uint16_t>(members.size());
    const std::uint8_t unlimited = request.edited.limitLifted ? 1 : 0;
    auto write = [&](std::uint16_t& id) {
        return store.TL_writeGroup(&record, &id, count, members.empty() ? nullptr : members.data(),
                                   request.versionWord, unlimited, 0);
    };
    std::uint16_t id = request.newGroup ? 0 : request.id;
    std::int16_t result = write(id);
    if (result == kStoreFull && request.newGroup &&
        (!document.pendingDeletions().empty() || !document.deferredDeletions().empty())) {
        // Slots of groups waiting for deletion are freed for good before one
        // is reused: an undo action still holding the id would otherwise
        // delete the new group at the next save.
        if (!document.commitPendingDeletions()) return GroupSaveOutcome::Failed;
        if (clearUndoHistory) clearUndoHistory();
        id = 0;
        result = write(id);
    }
    if (result == kStoreFull) return GroupSaveOutcome::StoreFull;
    if (result != TL_OK) return GroupSaveOutcome::Failed;
    request.id = id;
    request.edited.record = record;
    return cleanDeletedMembers(store, id) ? GroupSaveOutcome::Written : GroupSaveOutcome::CleanupFailed;
}

}  // namespace zentorix::core::group
