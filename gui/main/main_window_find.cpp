// Edit > Find and View > Show Fields: the dialogs, then the list.
#include <QComboBox>

#include "application.h"
#include "main_window.h"
#include "zentorix/gui/find_dialog.h"
#include "zentorix/gui/show_fields_dialog.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/show_fields/display_item_choice.h"

namespace zentorix::gui {

namespace {

// Index of the filter combo's second item, which rebuildFilterCombo fills with the search results
// choice; runFind selects it by this fixed position.
constexpr int kSearchResultsFilterItem = 1;

}  // namespace

void MainWindow::runFind() {
    FindDialog dialog(application_.textLookup(), application_.settings(), application_.store(), application_.prompt(),
                      this);
    connect(&dialog, &FindDialog::helpRequested, this, &MainWindow::showHelp);
    // Cancel leaves the current search results and the chosen filter as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    // The new results are stored before the filter changes, so filterChosen lists this set and not
    // the previous one.
    controller_->setSearchResults(dialog.results());
    {
        // The blocker keeps the combo from signalling while its index moves; filterChosen is then
        // called directly, so the list is refilled even when the combo already showed the search
        // results item.
        QSignalBlocker blocker(filterCombo());
        filterCombo()->setCurrentIndex(kSearchResultsFilterItem);
    }
    filterChosen(kSearchResultsFilterItem);
}

void MainWindow::runShowFields() {
    settings::EditorSettings& stored = application_.settings();
    // Widths the user dragged are saved first, because an OK below zeroes them.
    storeColumnWidths();
    std::vector<int> before = model_.columnItems();
    // Saves at most as many items as displayItems can hold (30 items into 20 slots keeps the first
    // 20), then hands the whole list to the store as display info bytes.
    auto storeItems = [this, &stored](const std::vector<int>& items) {
        stored.displayItemCount = static_cast<uint16_t>(std::min(items.size(), stored.displayItems.size()));
        for (std::size_t i = 0; i < stored.displayItemCount; ++i)
            stored.displayItems[i] = static_cast<uint16_t>(items[i]);
        auto info = show_fields::displayInfoBytes(items);
        application_.store().TL_IniInfoSetDispInfo(info.data());
    };
    std::vector<int> current(stored.displayItems.begin(), stored.displayItems.begin() + stored.displayItemCount);
    ShowFieldsDialog dialog(
        application_.textLookup(), current,
        [&storeItems] {
            storeItems({show_fields::kResetItems.begin(), show_fields::kResetItems.end()});
        },
        this);
    connect(&dialog, &ShowFieldsDialog::helpRequested, this, &MainWindow::showHelp);
    bool accepted = dialog.exec() == QDialog::Accepted;
    // Read back from the settings, so after a cancelled dialog this differs from before only when
    // the reset ran.
    std::vector<int> after(stored.displayItems.begin(), stored.displayItems.begin() + stored.displayItemCount);
    if (accepted) {
        after = dialog.shownItems();
        storeItems(after);
        // Zero widths make applyColumnWidths give every column the equal share.
        stored.displayColumnWidths.fill(0);
    }
    // Only a cancel with no change in items returns here; an OK goes on even when nothing changed.
    if (after == before && !accepted) return;

    // The sort is carried from the old column layout to the new one; a negative column means the
    // list ends unsorted.
    show_fields::ListSort sort =
        show_fields::sortAfterNewItems(before, {controller_->effectiveSortColumn(), controller_->ascending()}, after);
    controller_->setSortState(sort.column, sort.ascending);
    stored.sortColumn = sort.column;
    // Stored as -1 for no sort column, 1 for ascending and 0 for descending, the same coding
    // sortByColumn writes.
    stored.sortOrder = sort.column < 0 ? -1 : (sort.ascending ? 1 : 0);
    saveSettingsNow([&stored](settings::Profile& profile) {
        stored.writeDisplayItems(profile);
        stored.writeSort(profile);
    });
    // The selection is kept by entry id, since row numbers change once the columns are rebuilt and
    // the list refilled.
    uint16_t selected = singleSelectedEntry();
    columnsSized_ = false;  // the widths were reset: share the list's width again
    // With columnsSized_ false, rebuildColumns neither stores the current widths over the zeros
    // nor applies them; applyColumnWidths then lays out the shares.
    rebuildColumns();
    applyColumnWidths();
    refillList();
    selectEntry(selected);
    showSelectedEntry();
}

}  // namespace zentorix::gui
