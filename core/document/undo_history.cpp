/*
 * Keeps the actions in a vector, with position_ indexing the last one in effect and -1 meaning
 * none. Push cuts off the redo tail and runs apply; undo runs revert and steps back; redo steps
 * forward and runs reapply.
 */
#include "zentorix/core/undo_history.h"

namespace zentorix::core {

void UndoHistory::push(UndoAction action) {
    // Shrinking to position_ + 1 drops every action after the position, so a push after an undo
    // loses the redo chain; at -1 it empties the list.
    actions_.resize(static_cast<std::size_t>(position_ + 1));
    actions_.push_back(std::move(action));
    position_ = static_cast<int>(actions_.size()) - 1;
    if (actions_.back().apply) actions_.back().apply();
}

bool UndoHistory::undo() {
    if (!canUndo()) return false;
    UndoAction& action = actions_[static_cast<std::size_t>(position_)];
    // The position moves before revert runs, so revert already sees the earlier action as current.
    --position_;
    if (action.revert) action.revert();
    return true;
}

bool UndoHistory::redo() {
    if (!canRedo()) return false;
    ++position_;
    UndoAction& action = actions_[static_cast<std::size_t>(position_)];
    if (action.reapply) action.reapply();
    return true;
}

void UndoHistory::clear() {
    actions_.clear();
    position_ = -1;
}

const UndoAction* UndoHistory::current() const {
    return canUndo() ? &actions_[static_cast<std::size_t>(position_)] : nullptr;
}

const UndoAction* UndoHistory::following() const {
    return canRedo() ? &actions_[static_cast<std::size_t>(position_ + 1)] : nullptr;
}

}  // namespace zentorix::core
