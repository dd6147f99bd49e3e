// The upper pane's behaviour: columns, filter, sorting, incremental search,
// status text and the editing commands, forwarded to the list controller.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <cstring>

#include "application.h"
#include "list_form.h"
#include "main_window.h"
#include "status_progress.h"
#include "zentorix/core/undo/state_change.h"
#include "zentorix/detail/detail_pane.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "zentorix/fields/favourites_combo.h"
#include "zentorix/icons/toolbar_icons.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/language/language_module.h"
#include "zentorix/list/entry_columns.h"
#include "zentorix/list/kind_images.h"
#include "zentorix/list/sortable_list_view.h"

namespace zentorix::gui {

namespace {
// Width of the kind column in pixels at 96 dpi; applyColumnWidths scales it to the screen.
constexpr int kKindColumnWidth = 25;
// Width percentage handed to createProgress for the reading-entries progress.
constexpr int kProgressWidthPercent = 70;
// Role that holds each filter item's FilterKind; the item's plain data holds its list number.
constexpr int kFilterKindRole = Qt::UserRole + 1;
}  // namespace

// Column 0 of the model is the kind column and is kept at a fixed width; the display items become
// columns 1 onward.
void MainWindow::rebuildColumns() {
    const settings::EditorSettings& stored = application_.settings();
    std::vector<int> items;
    QStringList titles;
    for (std::size_t i = 0; i < stored.displayItemCount && i < stored.displayItems.size(); ++i) {
        int item = stored.displayItems[i];
        // Unknown codes are dropped from items and titles alike, so the two stay aligned.
        if (list::displayItemTitle(item) == 0) continue;  // a code this program does not know
        items.push_back(item);
        titles << application_.texts().text(list::displayItemTitle(item));
    }
    // Widths are saved and reapplied only once applyColumnWidths has run; before that the columns
    // hold no widths worth keeping.
    if (columnsSized_) storeColumnWidths();
    model_.setColumns(std::move(items), titles);
    list()->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    if (columnsSized_) applyColumnWidths();
    int column = controller_->effectiveSortColumn();
    // The view's sort key gets the column and the negation of ascending; with no sort column it
    // gets no keys.
    list()->setSortKeys(column >= 0 ? std::vector<settings::ListSortKey>{{column, !controller_->ascending()}}
                                    : std::vector<settings::ListSortKey>{});
}

void MainWindow::applyColumnWidths() {
    const settings::EditorSettings& stored = application_.settings();
    // Column 0, the kind column, is not counted.
    int count = model_.columnCount() - 1;
    // At 144 dpi the scale is 1.5, so the kind column becomes 37 pixels.
    qreal scale = logicalDpiX() / 96.0;
    list()->setColumnWidth(0, static_cast<int>(kKindColumnWidth * scale));
    if (count <= 0) return;
    int scrollWidth = list()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The unscaled kind width is subtracted here: a viewport of 800 with a 17-pixel scroll bar and
    // 4 columns gives (800 - 17 - 25) / 4 = 189, and never less than 40.
    int share = std::max(40, (list()->viewport()->width() - scrollWidth - kKindColumnWidth) / count);
    columnsSized_ = false;  // the resizes below are ours, not the user's
    for (int column = 1; column <= count; ++column) {
        // A stored width of 0 means the column takes the equal share.
        int width = stored.displayColumnWidths[static_cast<std::size_t>(column - 1)];
        list()->setColumnWidth(column, width > 0 ? width : share);
    }
    // Set again so that later user resizes and rebuildColumns store the widths.
    columnsSized_ = true;
}

void MainWindow::storeColumnWidths() {
    settings::EditorSettings& stored = application_.settings();
    // Only as many columns as there are width slots are stored.
    int count = std::min<int>(model_.columnCount() - 1, static_cast<int>(stored.displayColumnWidths.size()));
    for (int column = 1; column <= count; ++column) {
        // Clamped so that any width fits the 16-bit slot.
        stored.displayColumnWidths[static_cast<std::size_t>(column - 1)] =
            static_cast<uint16_t>(std::clamp(list()->columnWidth(column), 0, 0xFFFF));
    }
}

void MainWindow::readFavouriteNames() {
    // Names sit in fixed-size slots that need not end in a zero byte; the extra byte ends the
    // buffer and strnlen stops at the slot size.
    char names[TL_FAVOURITE_COUNT * TL_FAVOURITE_NAME_SIZE + 1] = {};
    favouriteNames_ = {};
    // On a failed read the names stay empty, and the detail pane is still given them.
    if (application_.store().TL_readOkonomi(0, names) != 0) {
        application_.prompt().message(application_.texts().text(StringId::FavouritesNamesReadFailed),
                                      core::PromptButtons::Ok, core::PromptIcon::Warning);
        detailPane_->setFavouriteNames(favouriteNames_);
        return;
    }
    for (std::size_t i = 0; i < favouriteNames_.size(); ++i) {
        const char* name = names + i * TL_FAVOURITE_NAME_SIZE;
        // Name i starts at i * TL_FAVOURITE_NAME_SIZE and ends at its first zero byte or at the
        // end of its slot.
        favouriteNames_[i].assign(name, ::strnlen(name, TL_FAVOURITE_NAME_SIZE));
    }
    detailPane_->setFavouriteNames(favouriteNames_);
}

void MainWindow::rebuildFilterCombo() {
    readFavouriteNames();
    const language::LanguageModule& texts = application_.texts();
    QComboBox* combo = filterCombo();
    // Signals are blocked while the items are replaced, so clearing and refilling do not choose a
    // filter.
    QSignalBlocker blocker(combo);
    combo->clear();
    // Items 0 and 1 are All entries and Search results; runFind selects item 1 by its index.
    combo->addItem(list::groupEntryIcon(), texts.text(StringId::FilterAllEntries), 0);
    combo->setItemData(0, static_cast<int>(list::FilterKind::AllEntries), kFilterKindRole);
    combo->addItem(list::searchResultsIcon(), texts.text(StringId::FilterSearchResults), 1);
    combo->setItemData(1, static_cast<int>(list::FilterKind::SearchResults), kFilterKindRole);
    std::array<bool, favourites::kListCount> hasMembers{};
    for (std::size_t list = 0; list < hasMembers.size(); ++list)
        hasMembers[list] = !document_->categoryLists()[list + 1].empty();
    TextLookup lookup([&texts](int id) { return texts.text(id); });
    for (const favourites::ListChoice& choice : favourites::filterChoices(favouriteNames_, hasMembers)) {
        combo->addItem(list::favouritesListIcon(), fields::favouritesListLabel(choice, lookup), choice.list);
        combo->setItemData(combo->count() - 1, static_cast<int>(list::FilterKind::Favourites), kFilterKindRole);
    }
    list::ListFilter current = controller_->filter();
    int index = 0;
    // The last matching item wins; a favourites item must also match on its list number.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, kFilterKindRole).toInt() == static_cast<int>(current.kind) &&
            (current.kind != list::FilterKind::Favourites || combo->itemData(i).toInt() == current.list)) {
            index = i;
        }
    }
    // Index 0 is kept when the current filter is All entries or its item is gone, for example a
    // favourites list that lost its last member, and then the filter is reset.
    if (index == 0) controller_->setFilter({});
    combo->setCurrentIndex(index);
}

void MainWindow::filterChosen(int index) {
    list::ListFilter filter;
    // The kind comes from the filter role; the list number is read only for favourites items and
    // is 0 for the others.
    filter.kind = static_cast<list::FilterKind>(filterCombo()->itemData(index, kFilterKindRole).toInt());
    filter.list = filter.kind == list::FilterKind::Favourites ? filterCombo()->itemData(index).toInt() : 0;
    list()->clearSelection();
    createProgress(application_.texts().text(StringId::ReadingEntriesProgress), kProgressWidthPercent);
    controller_->changeFilter(filter);
    destroyProgress();
    // Row positions changed, so any incremental search text no longer applies.
    searchBox()->clear();
    showSelectedEntry();
    refreshCommandStates();
    updateStatus();
}

void MainWindow::clearList() {
    model_.clear();
    // -1 leaves the detail pane showing no entry.
    detailPane_->showEntry(-1);
    updateStatus();
}

void MainWindow::refillList() {
    const language::LanguageModule& texts = application_.texts();
    rebuildFilterCombo();
    // The group texts and troubled groups are given to the model before the refill that uses them.
    model_.setGroupTexts(texts.text(StringId::GroupFaxNumberText), texts.text(StringId::MemberCheckMarker), document_->troubledGroups());
    // Repaints are held off during the refill and the new sort keys, then allowed again.
    list()->setUpdatesEnabled(false);
    createProgress(texts.text(StringId::ReadingEntriesProgress), kProgressWidthPercent);
    controller_->refill();
    destroyProgress();
    int column = controller_->effectiveSortColumn();
    list()->setSortKeys(column >= 0 ? std::vector<settings::ListSortKey>{{column, !controller_->ascending()}}
                                    : std::vector<settings::ListSortKey>{});
    list()->setUpdatesEnabled(true);
    searchBox()->clear();
    showSelectedEntry();
    refreshCommandStates();
    updateStatus();
}

void MainWindow::resetSortAfterGroupTrouble() {
    // After group trouble the list is sorted on column 0, not ascending, and the settings store
    // sortOrder 0 to match.
    controller_->setSortState(0, false);
    application_.settings().sortColumn = 0;
    application_.settings().sortOrder = 0;
}

void MainWindow::undoHistoryCleared() {
    controller_->clearHistory();
}

void MainWindow::documentReplaced() {
    controller_->forgetClipboard();
    controller_->setSearchResults({});
}

uint16_t MainWindow::singleSelectedEntry() const {
    std::vector<int> rows = list()->selectedRowNumbers();
    // 0 stands for "no single entry" when nothing or several rows are selected.
    return rows.size() == 1 ? model_.idAt(rows.front()) : 0;
}

void MainWindow::selectEntry(uint16_t id) {
    // An id of 0 is passed on as row -1.
    list()->selectSingleRow(id == 0 ? -1 : model_.rowOfId(id));
}

void MainWindow::showSelectedEntry() {
    uint16_t id = singleSelectedEntry();
    detailPane_->showEntry(id == 0 ? -1 : id);
}

void MainWindow::selectionChanged() {
    showSelectedEntry();
    refreshCommandStates();
}

QString MainWindow::statusText() const {
    return statusLabel_->text();
}

void MainWindow::updateStatus() {
    const language::LanguageModule& texts = application_.texts();
    QString text;
    // While the search box has focus, the status names the column searched: the sort column's
    // title, or the name column's text when the list is unsorted, on column 0, or has an empty
    // title.
    if (searchBox()->hasFocus()) {
        int column = controller_->effectiveSortColumn();
        QString title = column > 0 ? model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
        text = texts.text(StringId::IncrementalSearchStatus);
        text.replace(QStringLiteral("XXX"), title.isEmpty() ? texts.text(StringId::NameColumn) : title);
    } else {
        // Otherwise XXX and YYY are filled with the individual and group counts.
        text = texts.text(StringId::ListCountStatus);
        text.replace(QStringLiteral("XXX"), QString::number(model_.individualCount()));
        text.replace(QStringLiteral("YYY"), QString::number(model_.groupCount()));
    }
    statusLabel_->setText(text);
}

void MainWindow::sortCommand(int id) {
    // Ascending and Descending keep the current column and do nothing when the list is unsorted.
    if (id == toInt(CommandId::ViewSortAscending) || id == toInt(CommandId::ViewSortDescending)) {
        int column = controller_->effectiveSortColumn();
        if (column >= 0) sortByColumn(column, id == toInt(CommandId::ViewSortAscending));
        return;
    }
    // Other sort commands name a display item; nothing happens when no column shows it, and the
    // direction stays as it was.
    int column = model_.columnOfItem(list::sortSlotItem(id));
    if (column >= 0) sortByColumn(column, controller_->ascending());
}

void MainWindow::titleClicked(int column) {
    // Clicking the sorted column flips its direction; any other column starts ascending.
    bool ascending = column == controller_->effectiveSortColumn() ? !controller_->ascending() : true;
    sortByColumn(column, ascending);
    refreshCommandStates();
}

void MainWindow::sortByColumn(int column, bool ascending) {
    searchBox()->clear();
    // The selection is kept by entry id, because sorting moves rows.
    uint16_t selected = singleSelectedEntry();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    controller_->sort(column, ascending);
    QApplication::restoreOverrideCursor();
    list()->setSortKeys({{column, !ascending}});
    selectEntry(selected);
    showSelectedEntry();
    updateStatus();
    application_.settings().sortColumn = column;
    // 1 is ascending and 0 descending, the coding runShowFields also uses.
    application_.settings().sortOrder = ascending ? 1 : 0;
}

void MainWindow::searchTextEdited(const QString& text) {
    // Matches the text as a prefix in the sort column's values; the row found is selected.
    int row = model_.findPrefix(controller_->effectiveSortColumn(), text);
    list()->selectSingleRow(row);
    showSelectedEntry();
}

void MainWindow::selectAll() {
    list()->setFocus();
    searchBox()->clear();
    list()->selectAll();
    // With every row selected the detail pane shows no single entry.
    detailPane_->showEntry(-1);
}

void MainWindow::selectRowAfterEdit(int row) {
    list()->selectSingleRow(row);
    showSelectedEntry();
    refreshCommandStates();
    updateStatus();
}

void MainWindow::deleteSelection() {
    std::vector<int> rows = list()->selectedRowNumbers();
    // Deleting does nothing on old-format documents or with nothing selected; deleteRows returns
    // the row to select next.
    if (document_->isOldFormat() || rows.empty()) return;
    int next = controller_->deleteRows(rows);
    searchBox()->clear();
    selectRowAfterEdit(next);
}

void MainWindow::cutSelection() {
    std::vector<int> rows = list()->selectedRowNumbers();
    if (rows.empty()) return;
    int mark = list()->currentRowNumber();
    // Cut takes one row: the current row if it is selected, else the first selected row.
    if (std::find(rows.begin(), rows.end(), mark) == rows.end()) mark = rows.front();
    selectRowAfterEdit(controller_->cutRow(mark));
}

void MainWindow::copySelection() {
    std::vector<int> rows = list()->selectedRowNumbers();
    if (rows.empty()) return;
    // Only the last selected row is copied.
    controller_->copy(model_.idAt(rows.back()));
}

void MainWindow::paste() {
    if (controller_->pastesAsNewEntry()) {
        runIndividualSheet(entry::EntrySheetMode::Paste, controller_->clipboardEntry());
        controller_->setLastOperation(list::LastOperation::Paste);
    } else if (controller_->clipboard() == list::ClipboardKind::Copy ||
               controller_->clipboard() == list::ClipboardKind::CopyFromFavourites) {
        // A copied entry pasted into a favourites list: its list number changes.
        const uint16_t pasted = controller_->clipboardEntry();
        // The recorder takes the pasted entry's state before the paste, so Undo can bring back its
        // old list number.
        core::undo::ChangeRecorder recorder(application_.store(), {pasted});
        controller_->paste();
        pushRecordedEdit(
            recorder, core::UndoKind::Paste,
            undoLabel(StringId::UndoWhatPaste,
                      core::undo::nameOf(core::undo::captureStates(application_.store(), {pasted}).front())));
    } else {
        // Other pastes go straight to the controller, with no Undo step recorded here.
        controller_->paste();
    }
    showSelectedEntry();
    refreshCommandStates();
    updateStatus();
}

}  // namespace zentorix::gui
