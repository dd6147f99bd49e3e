// The document's deletion queue: entries deleted in the list are removed
// from the store only at the next commit, so Undo can bring them back.
#include <algorithm>

#include "zentorix/core/document.h"
#include "zentorix/ids/string_id.h"

namespace zentorix::core {

// Groups are deleted with TL_delGroupData and individuals with TL_delKojin. A nonzero result shows
// EntryDeleteFailed and leaves the favourites lists as they were. Only on success is the id taken
// out of every category list, so the list filter stops showing it.
bool PhonebookDocument::deleteInStore(uint16_t id) {
    int16_t result = isGroupId(id) ? store_.TL_delGroupData(id) : store_.TL_delKojin(id);
    if (result != 0) {
        showMessage(StringId::EntryDeleteFailed);
        return false;
    }
    removeFromCategories(id);
    return true;
}

// Finds the newest queued individual, skipping groups and no-entry ids, and takes it off its
// queue. Deferred actions still in effect are searched newest first, then pendingDeletions_ from
// its end. Returns 0 when none is found.
uint16_t PhonebookDocument::takeLatestDeletedIndividual() {
    auto individual = [](uint16_t id) { return !isNoEntry(id) && !isGroupId(id); };
    for (auto action = deferred_.rbegin(); action != deferred_.rend(); ++action) {
        if (!action->inEffect) continue;
        auto found = std::find_if(action->ids.rbegin(), action->ids.rend(), individual);
        if (found == action->ids.rend()) continue;
        uint16_t id = *found;
        // std::next(found).base() turns the reverse iterator into a forward iterator to the same
        // element, which erase needs.
        action->ids.erase(std::next(found).base());
        return id;
    }
    auto found = std::find_if(pendingDeletions_.rbegin(), pendingDeletions_.rend(), individual);
    if (found == pendingDeletions_.rend()) return 0;
    uint16_t id = *found;
    pendingDeletions_.erase(std::next(found).base());
    return id;
}

// The plain pending deletions go first. On a failure only the ids before the failing one are
// dropped, so the failing id and the rest stay pending. Then every in-effect Cut or Delete action
// is carried out in the store and marked out of effect. Other kinds of action are left as they
// are.
bool PhonebookDocument::commitPendingDeletions() {
    for (auto it = pendingDeletions_.begin(); it != pendingDeletions_.end(); ++it) {
        if (isNoEntry(*it)) continue;
        if (!deleteInStore(*it)) {
            pendingDeletions_.erase(pendingDeletions_.begin(), it);  // the rest stay pending
            return false;
        }
    }
    pendingDeletions_.clear();
    for (DeferredDeletion& action : deferred_) {
        if (!action.inEffect || (action.kind != UndoKind::Cut && action.kind != UndoKind::Delete)) continue;
        for (uint16_t id : action.ids) {
            if (!isNoEntry(id) && !deleteInStore(id)) return false;
        }
        action.inEffect = false;  // done in the store; never again
    }
    return true;
}

// The returned index is the number setDeferredInEffect takes later to switch the action off or on
// again.
std::size_t PhonebookDocument::addDeferredDeletion(UndoKind kind, std::vector<uint16_t> ids) {
    deferred_.push_back({kind, std::move(ids), true});
    return deferred_.size() - 1;
}

// An out-of-range number is ignored.
void PhonebookDocument::setDeferredInEffect(std::size_t number, bool inEffect) {
    if (number < deferred_.size()) deferred_[number].inEffect = inEffect;
}

// An id counts as pending when it is in pendingDeletions_ or in a deferred action still in effect.
// An action switched off, or already committed, does not count.
bool PhonebookDocument::isDeletionPending(uint16_t id) const {
    if (std::find(pendingDeletions_.begin(), pendingDeletions_.end(), id) != pendingDeletions_.end()) return true;
    return std::any_of(deferred_.begin(), deferred_.end(), [id](const DeferredDeletion& action) {
        return action.inEffect && std::find(action.ids.begin(), action.ids.end(), id) != action.ids.end();
    });
}

}  // namespace zentorix::core
