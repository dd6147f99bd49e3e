#pragma once

#include <QString>
#include <functional>

#include "zentorix/core/undo/entry_states.h"
#include "zentorix/core/undo_history.h"

namespace zentorix::core::undo {

// Writes a moment back and brings what shows it up to date.
using StateWriter = std::function<void(const PhonebookState& states)>;

// An edit the store has already taken, as an undo action: undo writes the
// states before it back, redo the states after it. Pushing it does nothing.
UndoAction stateChange(UndoKind kind, QString label, PhonebookState before, PhonebookState after, StateWriter write);

// What an edit changed, before and after, in the order restoreStates wants.
struct RecordedChange {
    PhonebookState before;
    PhonebookState after;
    bool empty() const { return after.empty(); }
};

// Made before an edit, finished after it: the change holds the watched
// entries that changed, every group whose record or members changed (an
// entry joins and leaves groups, an import adds members) and every entry or
// group the edit added. One recorder serves new and edited entries and
// groups, pastes and whole imports.
class ChangeRecorder {
public:
    ChangeRecorder(const StoreApi& store, std::vector<std::uint16_t> watched);
    RecordedChange finish() const;

private:
    const StoreApi& store_;
    std::vector<std::uint16_t> idsBefore_;  // sorted
    PhonebookState watchedBefore_;          // the watched individuals, then every group
};

}  // namespace zentorix::core::undo
