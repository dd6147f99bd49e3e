/*
 * Builds undo actions from before and after snapshots, and records those snapshots around an edit.
 * ChangeRecorder must be made before the edit runs and finish called after it: construction keeps
 * the sorted listing of ids and the states of the watched individuals and every group, and finish
 * compares each against a fresh read and adds each newly listed id with an absent before-state.
 */
#include "zentorix/core/undo/state_change.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "zentorix/core/entry_id.h"

namespace zentorix::core::undo {

UndoAction stateChange(UndoKind kind, QString label, PhonebookState before, PhonebookState after, StateWriter write) {
    // Shared by both directions, held once.
    auto states =
        std::make_shared<const std::pair<PhonebookState, PhonebookState>>(std::move(before), std::move(after));
    UndoAction action;
    action.kind = kind;
    action.label = std::move(label);
    // Both lambdas hold the shared pointer and the writer, so the states live as long as either
    // copy of the action.
    action.revert = [states, write] { write(states->first); };
    action.reapply = [states, write] { write(states->second); };
    return action;
}

namespace {

bool sameState(const EntryState& a, const EntryState& b) {
    if (a.exists != b.exists) return false;
    if (!a.exists) return true;
    if (isGroupId(a.id)) {
        // Records are compared byte for byte, padding included, so any differing byte counts as a
        // change.
        return std::memcmp(&a.group, &b.group, sizeof a.group) == 0 && a.members == b.members &&
               a.unlimited == b.unlimited;
    }
    return std::memcmp(&a.individual, &b.individual, sizeof a.individual) == 0;
}

}  // namespace

ChangeRecorder::ChangeRecorder(const StoreApi& store, std::vector<std::uint16_t> watched)
    : store_(store), idsBefore_(listedIds(store)) {
    std::vector<std::uint16_t> ids;
    std::copy_if(watched.begin(), watched.end(), std::back_inserter(ids),
                 [](std::uint16_t id) { return !isGroupId(id); });
    // Groups come from the listing rather than from watched, so every existing group is compared
    // in finish.
    std::copy_if(idsBefore_.begin(), idsBefore_.end(), std::back_inserter(ids), isGroupId);
    watchedBefore_ = captureStates(store_, ids);
    // Sorted only after the capture, which keeps listing order; finish's binary_search needs this
    // order.
    std::sort(idsBefore_.begin(), idsBefore_.end());
}

RecordedChange ChangeRecorder::finish() const {
    RecordedChange change;
    for (const EntryState& before : watchedBefore_) {
        EntryState now = captureStates(store_, {before.id}).front();
        if (sameState(before, now)) continue;
        change.before.push_back(before);
        change.after.push_back(std::move(now));
    }
    std::vector<std::uint16_t> added;
    for (std::uint16_t id : listedIds(store_)) {
        if (!std::binary_search(idsBefore_.begin(), idsBefore_.end(), id)) added.push_back(id);
    }
    for (EntryState& now : captureStates(store_, added)) {
        EntryState absent;
        absent.id = now.id;
        change.before.push_back(std::move(absent));
        change.after.push_back(std::move(now));
    }
    return change;
}

}  // namespace zentorix::core::undo
