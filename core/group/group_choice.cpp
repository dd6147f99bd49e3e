#include "zentorix/core/group/group_choice.h"

#include <algorithm>
#include <utility>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/group/group_rules.h"
#include "zentorix/core/group_table.h"
#include "zentorix/core/store_cursors.h"

namespace zentorix::core::group {

namespace {

// One group's record and members as stored, for a rewrite.
struct StoredMembers {
    GroupRecord record{};
    GroupStamp stamp{};
    std::vector<std::uint16_t> members;
    bool ok = false;
};

// Reads the members the store can place; those of deleted entries are left
// out (the open-time check takes them out anyway). Any other trouble fails.
StoredMembers readMembers(const StoreApi& store, std::uint16_t groupId) {
    StoredMembers stored;
    GroupReader reader(store, groupId);
    if (!reader.opened() || reader.readRecord(stored.record, &stored.stamp) != TL_OK) return stored;
    for (std::uint32_t slot = 0; slot < stored.record.memberCount; ++slot) {
        EntrySummary member{};
        const std::int16_t result = reader.readMember(member);
        if (result == TL_ERR_GENERAL) break;
        if (result == TL_ERR_MISSING_MEMBER && isIndividualId(member.entryId) &&
            member.entryId <= TL_MAX_INDIVIDUALS && store.TL_IsDeletedIndex(member.entryId) == 1) {
            continue;
        }
        if (result != TL_OK || stored.members.size() >= kMemberCapacity) return stored;
        stored.members.push_back(member.entryId);
    }
    stored.ok = true;
    return stored;
}

}  // namespace

bool ChoosableGroup::offered() const {
    return !(limited && membersRead >= kMemberLimit);
}

GroupListing listGroups(const StoreApi& store, std::uint16_t entryId,
                        const std::function<bool(std::uint16_t)>& isPending) {
    GroupListing listing;
    std::vector<std::uint16_t> ids;
    listing.failedStep = walkTabs(store, [&](const EntrySummary& summary) {
        if (isGroupId(summary.entryId) && !(isPending && isPending(summary.entryId))) ids.push_back(summary.entryId);
    });
    if (listing.failedStep != TabWalkStep::None) return listing;

    // Every group's record and member ids at once: the entries are checked,
    // not copied, however many groups name them.
    const GroupTable table = GroupTable::read(store);
    // Which group last listed each entry, by its place in ids (from 1): a
    // repeat is found without a set to fill and empty for every group.
    std::vector<std::uint32_t> listedBy(std::size_t{TL_MAX_INDIVIDUALS} + 1, 0);
    std::uint32_t groupNumber = 0;
    listing.groups.reserve(ids.size());
    for (std::uint16_t id : ids) {
        ++groupNumber;
        const GroupTableRow* row = table.find(id);
        if (row == nullptr || row->result != TL_OK) {
            listing.failedGroup = id;
            return listing;
        }
        ChoosableGroup group;
        group.id = id;
        group.record = row->record;
        group.limited = isLimited(group.record, row->stamp);
        const std::span<const std::uint16_t> members = table.memberIds(*row);
        const std::span<const std::int16_t> results = table.memberResults(*row);
        // A damaged count cannot make the walk run on: the store lists no
        // more members than the group has slots.
        const std::size_t handedOut = std::min<std::size_t>(members.size(), group.record.memberCount);
        for (std::size_t at = 0; at < handedOut; ++at) {
            // The store reads members 1..9999 only; the bound keeps the marks in range.
            if (results[at] != TL_OK || members[at] > TL_MAX_INDIVIDUALS) {
                group.inconsistent = true;
                break;
            }
            ++group.membersRead;
            if (std::exchange(listedBy[members[at]], groupNumber) == groupNumber) group.inconsistent = true;
            if (members[at] == entryId && entryId != 0) group.holdsEntry = true;
        }
        if (group.limited && group.membersRead > kMemberLimit) group.inconsistent = true;
        if (group.record.memberCount > 0 && group.membersRead + 1 < group.record.memberCount)
            group.inconsistent = true;
        listing.groups.push_back(group);
    }
    return listing;
}

bool applyGroupChoice(const StoreApi& store, std::uint16_t entryId, const GroupChoice& choice,
                      std::uint16_t versionWord) {
    if (!isIndividualId(entryId)) return false;
    bool ok = true;
    auto rewrite = [&](std::uint16_t groupId, bool belongs) {
        StoredMembers stored = readMembers(store, groupId);
        if (!stored.ok) {
            ok = false;
            return;
        }
        const bool holds = std::find(stored.members.begin(), stored.members.end(), entryId) != stored.members.end();
        if (holds == belongs) return;  // nothing to change
        if (belongs) {
            if (stored.members.size() >= kMemberCapacity) {
                ok = false;
                return;
            }
            stored.members.push_back(entryId);
        } else {
            std::erase(stored.members, entryId);
        }
        std::uint16_t id = groupId;
        if (store.TL_writeGroup(&stored.record, &id, static_cast<std::uint16_t>(stored.members.size()),
                                stored.members.empty() ? nullptr : stored.members.data(), versionWord,
                                stored.stamp.unlimited, 0) != TL_OK) {
            ok = false;
        }
    };
    for (std::uint16_t groupId : choice.available) rewrite(groupId, false);
    for (std::uint16_t groupId : choice.memberOf) rewrite(groupId, true);
    return ok;
}

}  // namespace zentorix::core::group
