/*
 * Keeps the entry list in step with the phonebook document. refill reads the rows of the current
 * filter from the store, leaves out entries whose deletion is still pending, hands the rows to the
 * model and reapplies the sort. Delete and Cut each become an undo action. Its apply, revert and
 * reapply closures change the document or the search results and take or restore the model rows
 * together. Pasting a cut and changing the filter commit pending deletions and empty the history.
 * Edits pushed as state changes are written back through writeStates, which then refills.
 */
#include "zentorix/list/entry_list_controller.h"

#include <algorithm>
#include <memory>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/undo/state_change.h"

namespace zentorix::list {

namespace {
// Display item of the entry name, used as the sort column when no valid column is chosen.
constexpr int kNameItem = 2;
}

EntryListController::EntryListController(const StoreApi& store, core::PhonebookDocument& document,
                                         EntryListModel& model)
    : store_(store), document_(document), model_(model) {}

void EntryListController::changeFilter(ListFilter filter) {
    // The history's removal actions refer to deferred deletions by number. So the deletions are
    // committed and the history emptied together, and no undo reaches across a filter change.
    document_.commitPendingDeletions();
    clearHistory();
    lastOperation_ = LastOperation::None;
    filter_ = filter;
    document_.reloadCategoryLists();
    refill();
}

void EntryListController::refill() {
    // Entries with a deferred deletion are skipped in every filter, so a still-undoable Delete or
    // Cut stays out of the list after any refill.
    auto keep = [this](uint16_t id) { return !document_.isDeletionPending(id); };
    std::vector<EntryRow> rows;
    switch (filter_.kind) {
        case FilterKind::AllEntries:
            rows = readAllRows(store_, keep, progress_);
            break;
        case FilterKind::SearchResults:
            rows = readRows(store_, searchResults_, keep, progress_);
            break;
        case FilterKind::Favourites: {
            // The list number is clamped before indexing the category lists; a filter with list 0,
            // for example, shows list 1.
            int list = std::clamp(filter_.list, 1, 5);
            rows = readRows(store_, document_.categoryLists()[static_cast<std::size_t>(list)], keep, progress_);
            break;
        }
    }
    model_.setRows(std::move(rows));
    // The sort is reapplied after every fill. With no valid chosen column it falls back to Name,
    // or there is no sort when Name is not shown.
    int column = effectiveSortColumn();
    if (column >= 0) model_.sortByColumn(column, ascending_);
}

void EntryListController::setSortState(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
}

int EntryListController::effectiveSortColumn() const {
    // A stored column that no longer exists, say 7 when the model has 6 columns, gives way to the
    // Name column; columnOfItem returns -1 when Name is hidden.
    if (sortColumn_ >= 0 && sortColumn_ < model_.columnCount()) return sortColumn_;
    return model_.columnOfItem(kNameItem);
}

void EntryListController::sort(int column, bool ascending) {
    if (column < 0 || column >= model_.columnCount()) return;
    sortColumn_ = column;
    ascending_ = ascending;
    model_.sortByColumn(column, ascending);
}

core::UndoAction EntryListController::removalAction(std::vector<uint16_t> ids, bool single) {
    // The rows taken out are kept for the undo, which puts them back where they were.
    auto taken = std::make_shared<std::vector<std::pair<int, EntryRow>>>();
    auto take = [this, ids, taken] { *taken = model_.takeRows(ids); };
    auto restore = [this, taken] {
        model_.restoreRows(std::move(*taken));
        taken->clear();
    };
    core::UndoAction action;
    switch (filter_.kind) {
        case FilterKind::AllEntries: {
            // The deferred deletion's number, set by apply, lets revert and reapply switch that
            // same deletion off and on instead of adding a new one.
            auto number = std::make_shared<std::size_t>(0);
            action.kind = single ? core::UndoKind::Cut : core::UndoKind::Delete;
            core::UndoKind kind = action.kind;
            action.apply = [this, kind, ids, number, take] {
                *number = document_.addDeferredDeletion(kind, ids);
                take();
            };
            action.revert = [this, number, restore] {
                document_.setDeferredInEffect(*number, false);
                restore();
            };
            action.reapply = [this, number, take] {
                document_.setDeferredInEffect(*number, true);
                take();
            };
            break;
        }
        case FilterKind::SearchResults: {
            action.kind = core::UndoKind::SearchResultRemoval;
            action.apply = [this, ids, take] {
                // Every occurrence of the ids is erased. Revert appends them at the end, so the
                // search results regain the ids but not necessarily their order.
                std::erase_if(searchResults_,
                              [&](uint16_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
                take();
            };
            action.revert = [this, ids, restore] {
                searchResults_.insert(searchResults_.end(), ids.begin(), ids.end());
                restore();
            };
            action.reapply = action.apply;
            break;
        }
        case FilterKind::Favourites: {
            int list = filter_.list;
            action.kind = single ? core::UndoKind::FavouritesCut : core::UndoKind::FavouritesDelete;
            action.apply = [this, ids, take] {
                for (uint16_t id : ids) document_.moveToFavourites(id, 0);
                take();
            };
            action.revert = [this, ids, list, restore] {
                for (uint16_t id : ids) document_.moveToFavourites(id, list);
                restore();
            };
            action.reapply = action.apply;
            break;
        }
    }
    if (namer_ && !ids.empty()) action.label = namer_(single, ids.front());
    return action;
}

int EntryListController::deleteRows(std::vector<int> rows) {
    if (document_.isOldFormat()) return -1;
    std::sort(rows.begin(), rows.end());
    // Duplicate positions are dropped, and positions outside the model give id 0 and are skipped.
    // So rows {5, 2, 2} act on rows 2 and 5.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<uint16_t> ids;
    for (int row : rows) {
        uint16_t id = model_.idAt(row);
        if (id != 0) ids.push_back(id);
    }
    if (ids.empty()) return -1;
    lastOperation_ = LastOperation::Delete;
    document_.setModified(true);
    history_.push(removalAction(std::move(ids), false));
    if (model_.rowCount() == 0) return -1;
    // Selection stays at the first removed position, clamped to the new last row. Deleting rows 2
    // and 5 of 10 leaves 8 rows and selects row 2; deleting rows 8 and 9 of 10 selects row 7.
    return std::min(rows.front(), model_.rowCount() - 1);
}

int EntryListController::cutRow(int row) {
    uint16_t id = model_.idAt(row);
    if (id == 0) return -1;
    document_.setModified(true);
    lastOperation_ = LastOperation::Cut;
    switch (filter_.kind) {
        case FilterKind::AllEntries:
            clipboard_ = ClipboardKind::Cut;
            break;
        case FilterKind::SearchResults:
            clipboard_ = ClipboardKind::CutFromSearchResults;
            break;
        case FilterKind::Favourites:
            clipboard_ = ClipboardKind::CutFromFavourites;
            break;
    }
    clipboardId_ = id;
    history_.push(removalAction({id}, true));
    if (model_.rowCount() == 0) return -1;
    return std::min(row, model_.rowCount() - 1);
}

void EntryListController::copy(uint16_t id) {
    if (document_.isOldFormat() || id == 0) return;
    clipboard_ = filter_.kind == FilterKind::Favourites ? ClipboardKind::CopyFromFavourites : ClipboardKind::Copy;
    clipboardId_ = id;
    lastOperation_ = LastOperation::Copy;
}

bool EntryListController::canPaste() const {
    if (document_.isOldFormat() || clipboardId_ == 0) return false;
    switch (clipboard_) {
        case ClipboardKind::Copy:
        case ClipboardKind::CopyFromFavourites:
            // In the search results nothing happens; a copied group waits for
            // the group sheet.
            return filter_.kind == FilterKind::Favourites || pastesAsNewEntry();
        case ClipboardKind::Cut:
        case ClipboardKind::CutFromFavourites:
        case ClipboardKind::CutFromSearchResults: {
            // A cut can be pasted only while the current history action is of a cut kind; after
            // another undoable step it no longer is.
            const core::UndoAction* action = history_.current();
            bool cutInEffect =
                action && (action->kind == core::UndoKind::Cut || action->kind == core::UndoKind::FavouritesCut ||
                           action->kind == core::UndoKind::SearchResultRemoval);
            return cutInEffect && filter_.kind != FilterKind::SearchResults;
        }
        case ClipboardKind::None:
            return false;
    }
    return false;
}

bool EntryListController::pastesAsNewEntry() const {
    bool isCopy = clipboard_ == ClipboardKind::Copy || clipboard_ == ClipboardKind::CopyFromFavourites;
    return isCopy && !document_.isOldFormat() && filter_.kind == FilterKind::AllEntries &&
           core::isIndividualId(clipboardId_);
}

void EntryListController::paste() {
    if (!canPaste() || pastesAsNewEntry()) return;
    bool isCopy = clipboard_ == ClipboardKind::Copy || clipboard_ == ClipboardKind::CopyFromFavourites;
    // A copy reaches here only in the Favourites filter. canPaste allows copies elsewhere only
    // when pastesAsNewEntry is true, and that case returned above.
    if (isCopy) {
        if (document_.moveToFavourites(clipboardId_, filter_.list)) refill();
    } else {
        // canPaste has already checked that the current history action exists and is a cut kind,
        // so current() is not null here.
        if (filter_.kind == FilterKind::AllEntries && history_.current()->kind == core::UndoKind::Cut) {
            history_.undo();  // the cut entry comes back
        } else if (filter_.kind == FilterKind::Favourites) {
            if (document_.moveToFavourites(clipboardId_, filter_.list)) {
                // The cut is settled; its entry now belongs to the list shown.
                history_.clear();
                refill();
            }
        }
        // Every cut paste ends by committing the deletions still deferred and emptying the
        // history, so nothing before the paste can be undone.
        document_.commitPendingDeletions();
        clearHistory();
    }
    lastOperation_ = LastOperation::Paste;
}

bool EntryListController::undo() {
    lastOperation_ = LastOperation::Undo;
    // writeStates may set restoreFailed_ while the history undoes a state change, so it is reset
    // before and read after.
    restoreFailed_ = false;
    history_.undo();
    return !restoreFailed_;
}

bool EntryListController::redo() {
    restoreFailed_ = false;
    history_.redo();
    return !restoreFailed_;
}

void EntryListController::writeStates(const core::undo::PhonebookState& states, uint16_t versionWord) {
    // A failed restore is only recorded. The category lists, modified flag and rows are still
    // refreshed from whatever the store now holds.
    if (!core::undo::restoreStates(store_, states, versionWord)) restoreFailed_ = true;
    // Favourites lists live in the records: they follow what was written.
    document_.reloadCategoryLists();
    document_.setModified(true);
    refill();
}

void EntryListController::pushStateChange(core::UndoKind kind, QString label, core::undo::PhonebookState before,
                                          core::undo::PhonebookState after, uint16_t versionWord) {
    history_.push(core::undo::stateChange(
        kind, std::move(label), std::move(before), std::move(after),
        [this, versionWord](const core::undo::PhonebookState& states) { writeStates(states, versionWord); }));
}

void EntryListController::clearHistory() {
    history_.clear();
}

void EntryListController::forgetClipboard() {
    clipboard_ = ClipboardKind::None;
    clipboardId_ = 0;
    lastOperation_ = LastOperation::None;
}

}  // namespace zentorix::list
