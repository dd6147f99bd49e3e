/*
 * Reads entries and groups from the store into EntryState values and writes such values back.
 * readState takes a group through group::readGroup and an individual through TL_readKojin; an id
 * that fails either read keeps exists false. listedIds enumerates through a SearchCursor, and
 * groupsHolding builds on it. restoreStates writes in four passes: individuals, groups, then group
 * deletions before individual deletions.
 */
#include "zentorix/core/undo/entry_states.h"

#include <algorithm>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/group/group_store.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/list/record_text.h"

namespace zentorix::core::undo {

namespace {

constexpr std::uint16_t kAllTabs = 0xFFFF;

EntryState readState(const StoreApi& store, std::uint16_t id) {
    EntryState state;
    state.id = id;
    if (isGroupId(id)) {
        // Every member as stored: the state is written back as it was.
        group::GroupRead read = group::readGroup(store, id, [](std::uint16_t) { return false; });
        if (!read.group) return state;
        state.exists = true;
        state.group = read.group->record;
        // Kept as 0 or 1, the byte restoreStates later hands to TL_writeGroup.
        state.unlimited = read.group->limitLifted ? 1 : 0;
        state.members = std::move(read.group->members);
    } else if (!isNoEntry(id) && store.TL_readKojin(&state.individual, id) == TL_OK) {
        state.exists = true;
    }
    return state;
}

}  // namespace

std::vector<std::uint16_t> listedIds(const StoreApi& store) {
    std::vector<std::uint16_t> ids;
    SearchCursor cursor(store);
    EntrySummary summary{};
    while (cursor.next(summary)) {
        // Records with id 0 or 0xFFFF hold nothing and are skipped; a failed read just ends the
        // list early.
        if (!isNoEntry(summary.entryId)) ids.push_back(summary.entryId);
    }
    return ids;
}

std::vector<std::uint16_t> groupsHolding(const StoreApi& store, std::uint16_t id) {
    std::vector<std::uint16_t> holding;
    for (std::uint16_t groupId : listedIds(store)) {
        if (!isGroupId(groupId)) continue;
        // Every group is read in full, so the cost grows with the number of groups times their
        // members.
        EntryState group = readState(store, groupId);
        if (std::find(group.members.begin(), group.members.end(), id) != group.members.end())
            holding.push_back(groupId);
    }
    return holding;
}

PhonebookState captureStates(const StoreApi& store, const std::vector<std::uint16_t>& ids) {
    PhonebookState states;
    states.reserve(ids.size());
    for (std::uint16_t id : ids) states.push_back(readState(store, id));
    return states;
}

bool restoreStates(const StoreApi& store, const PhonebookState& states, std::uint16_t versionWord) {
    bool whole = true;
    for (const EntryState& state : states) {
        if (!state.exists || isGroupId(state.id)) continue;
        std::uint16_t id = state.id;
        // The id goes by pointer and may come back changed; a write that lands on another id
        // counts as a failure. whole stands last so every write is still tried after one fails.
        whole = store.TL_writeKojin(&state.individual, &id, kAllTabs, 0) == TL_OK && id == state.id && whole;
    }
    for (const EntryState& state : states) {
        if (!state.exists || !isGroupId(state.id)) continue;
        std::uint16_t id = state.id;
        whole = store.TL_writeGroup(&state.group, &id, static_cast<std::uint16_t>(state.members.size()),
                                    state.members.empty() ? nullptr : state.members.data(), versionWord,
                                    state.unlimited, 0) == TL_OK &&
                id == state.id && whole;
    }
    for (const EntryState& state : states) {
        if (state.exists || !isGroupId(state.id)) continue;
        // An id for which TL_IsDeletedIndex returns 1 is skipped rather than deleted again.
        if (store.TL_IsDeletedIndex(state.id) == 1) continue;
        whole = store.TL_delGroupData(state.id) == TL_OK && whole;
    }
    for (const EntryState& state : states) {
        // isNoEntry excludes 0 and 0xFFFF, which name no entry to delete.
        if (state.exists || isGroupId(state.id) || isNoEntry(state.id)) continue;
        if (store.TL_IsDeletedIndex(state.id) == 1) continue;
        whole = store.TL_delKojin(state.id) == TL_OK && whole;
    }
    return whole;
}

QString nameOf(const EntryState& state) {
    return isGroupId(state.id) ? list::recordText(state.group.name) : list::recordText(state.individual.name);
}

}  // namespace zentorix::core::undo
