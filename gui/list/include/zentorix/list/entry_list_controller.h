#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "zentorix/core/document.h"
#include "zentorix/core/undo/entry_states.h"
#include "zentorix/core/undo_history.h"
#include "zentorix/list/entry_list_model.h"

namespace zentorix::list {

// What the "show entries from" filter lists.
enum class FilterKind { AllEntries, SearchResults, Favourites };
struct ListFilter {
    FilterKind kind = FilterKind::AllEntries;
    int list = 0;  // favourites list 1 … 5
    friend bool operator==(const ListFilter&, const ListFilter&) = default;
};

// The last editing command, as Paste and the entry sheets ask for it.
enum class LastOperation : int { None = 0, Cut = 1, Copy = 2, Paste = 3, Undo = 4, Delete = 7 };

// What the last Copy or Cut was; Paste acts by it.
enum class ClipboardKind { None, Copy, CopyFromFavourites, Cut, CutFromFavourites, CutFromSearchResults };

// The list's decisions without a display: filling by the filter, sorting,
// and the editing commands with their undo history. The window forwards
// its commands here and shows the model.
class EntryListController {
public:
    EntryListController(const StoreApi& store, core::PhonebookDocument& document, EntryListModel& model);

    // Called once per entry read while the list fills.
    void setFillProgress(RowProgress progress) { progress_ = std::move(progress); }
    // What the Edit menu calls a Delete (single: false) or a Cut of the entry.
    using RemovalNamer = std::function<QString(bool single, uint16_t id)>;
    void setRemovalNamer(RemovalNamer namer) { namer_ = std::move(namer); }

    ListFilter filter() const { return filter_; }
    // Commits pending deletions, clears the history, reloads the category
    // lists from the store and refills.
    void changeFilter(ListFilter filter);
    // The filter without the commit (the combo box is rebuilt on load).
    void setFilter(ListFilter filter) { filter_ = filter; }
    // Rows of the current filter, without entries waiting for deletion,
    // sorted by the current sort.
    void refill();

    void setSearchResults(std::vector<uint16_t> ids) { searchResults_ = std::move(ids); }
    const std::vector<uint16_t>& searchResults() const { return searchResults_; }

    // Column -1 stands for the Name column (none when it is not shown).
    int sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }
    void setSortState(int column, bool ascending);
    // The column the rows are actually sorted by, -1 for none.
    int effectiveSortColumn() const;
    void sort(int column, bool ascending);

    // Editing. rows are the selected positions; the results are the row to
    // select afterwards, -1 for none.
    int deleteRows(std::vector<int> rows);
    int cutRow(int row);
    void copy(uint16_t id);
    bool canPaste() const;
    // A copied individual entry pasted in the all-entries filter becomes a
    // new entry through the entry sheet, which the window opens; paste()
    // leaves it alone.
    bool pastesAsNewEntry() const;
    void paste();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    // False when the store refused to write back part of an edit.
    bool undo();
    bool redo();
    // An edit the store has already taken (a new or edited entry or group,
    // a paste, a whole import): undo and redo write its entries and groups
    // back as they were, and the list follows.
    void pushStateChange(core::UndoKind kind, QString label, core::undo::PhonebookState before,
                         core::undo::PhonebookState after, uint16_t versionWord);
    void clearHistory();
    // An undoable step of another command (the phonebook check's merge and
    // rewrite), done now and undone by Edit > Undo like the list's own.
    void pushAction(core::UndoAction action) { history_.push(std::move(action)); }
    // New and Open forget what was copied or cut.
    void forgetClipboard();

    LastOperation lastOperation() const { return lastOperation_; }
    void setLastOperation(LastOperation operation) { lastOperation_ = operation; }
    ClipboardKind clipboard() const { return clipboard_; }
    uint16_t clipboardEntry() const { return clipboardId_; }
    const core::UndoHistory& history() const { return history_; }

private:
    core::UndoAction removalAction(std::vector<uint16_t> ids, bool single);
    void writeStates(const core::undo::PhonebookState& states, uint16_t versionWord);

    const StoreApi& store_;
    core::PhonebookDocument& document_;
    EntryListModel& model_;
    RowProgress progress_;
    RemovalNamer namer_;
    bool restoreFailed_ = false;  // set by the last undo or redo of a state change
    ListFilter filter_;
    std::vector<uint16_t> searchResults_;
    int sortColumn_ = -1;
    bool ascending_ = true;
    core::UndoHistory history_;
    LastOperation lastOperation_ = LastOperation::None;
    ClipboardKind clipboard_ = ClipboardKind::None;
    uint16_t clipboardId_ = 0;
};

}  // namespace zentorix::list
