#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace zentorix::core {

// Kinds of the list's undoable actions.
enum class UndoKind : int {
    FavouritesCut = 2,          // one entry moved out of a favourites list
    FavouritesDelete = 3,       // several entries moved out of a favourites list
    Cut = 4,                    // one entry taken out; the store deletes it at the next commit
    Delete = 5,                 // several entries, likewise
    SearchResultRemoval = 100,  // entries taken out of the search-result list only
    // Edits the store has taken at once; undo writes the entries as they were.
    NewEntry = 200,
    EntryEdit = 201,
    Paste = 202,
    Import = 203,
};

struct UndoAction {
    UndoKind kind = UndoKind::Delete;
    std::function<void()> apply;    // done once when pushed
    std::function<void()> revert;   // undo
    std::function<void()> reapply;  // redo
    QString label;                  // what the Edit menu calls it ("Edit of Sato"); may be empty
};

// An ordered list of actions and the position of the last one in effect.
// The history has no depth limit; pushing drops the actions after the position.
class UndoHistory {
public:
    void push(UndoAction action);
    bool undo();
    bool redo();
    void clear();

    bool canUndo() const { return position_ >= 0; }
    bool canRedo() const { return position_ + 1 < static_cast<int>(actions_.size()); }
    int position() const { return position_; }
    int size() const { return static_cast<int>(actions_.size()); }
    // The action at the position, or null.
    const UndoAction* current() const;
    // The action that Redo would take, or null.
    const UndoAction* following() const;

private:
    std::vector<UndoAction> actions_;
    int position_ = -1;
};

}  // namespace zentorix::core
