/*
 * Puts an EntryListModel and a SortableListView together as the member list of the favourites
 * dialog. The constructor sets the four text columns, the kind icons and a fixed kind column
 * scaled to the screen's DPI. It takes its first sort key from the main list when that list sorts
 * by one of these items. setRows sorts each new set of rows by the current key. A title click
 * changes the key and keeps the selected entries selected, matched by id.
 */
#include "zentorix/gui/favourite_member_list.h"

#include <QHeaderView>

#include "zentorix/ids/string_id.h"
#include "zentorix/list/kind_images.h"

namespace zentorix::gui {

namespace {

// Pixels at 96 DPI. At 144 DPI the width becomes 25 * 144 / 96 = 37.5, truncated to 37.
constexpr int kKindColumnWidth = 25;
// Name, reading, fax number, company 1.
const std::vector<int> kItems{2, 3, 5, 4};

}  // namespace

FavouriteMemberList::FavouriteMemberList(int controlId, const TextLookup& texts, FavouriteListSort sort,
                                         QWidget* parent)
    : QObject(parent), model_(this), view_(new list::SortableListView(controlId, parent)) {
    model_.setColumns(kItems, {texts(StringId::NameColumn), texts(StringId::NicknameColumn),
                               texts(StringId::FaxNumberColumn), texts(StringId::Company1Column)});
    model_.setKindIcons(list::individualEntryIcon(), list::groupEntryIcon());
    model_.setGroupTexts(texts(StringId::GroupFaxNumberText), QString(), {});
    view_->setModel(&model_);
    // The text columns share the list's width, so nothing hides behind a scroll bar.
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    view_->setColumnWidth(0, static_cast<int>(kKindColumnWidth * view_->logicalDpiX() / 96.0));
    // The lists start sorted as the main list when it sorts by one of their columns.
    int column = model_.columnOfItem(sort.item);
    // Only a positive column is taken. Otherwise sortColumn_ stays -1 and the rows keep the order
    // they are given in.
    if (column > 0) {
        sortColumn_ = column;
        ascending_ = sort.ascending;
    }
    connect(view_, &list::SortableListView::titleClicked, this, [this](int clicked) { titleClicked(clicked); });
}

void FavouriteMemberList::setRows(std::vector<list::EntryRow> rows) {
    model_.setRows(std::move(rows));
    sortByCurrentKey();
}

// Column 1, the name, is used whenever no column above 0 is sorted.
int FavouriteMemberList::searchColumn() const {
    return sortColumn_ > 0 ? sortColumn_ : 1;
}

void FavouriteMemberList::sortByCurrentKey() {
    // With no key the model order stays as given, and the view's sort indicator is cleared.
    if (sortColumn_ < 0) {
        view_->setSortKeys({});
        return;
    }
    model_.sortByColumn(sortColumn_, ascending_);
    // The view's key gets the negation of ascending_.
    view_->setSortKeys({{sortColumn_, !ascending_}});
}

void FavouriteMemberList::titleClicked(int column) {
    // Clicking the sorted column again reverses the order; a new column always starts ascending.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    std::vector<std::uint16_t> selected;
    // Sorting moves rows, so the selection is saved as entry ids before the sort and found again
    // by id afterwards.
    for (int row : view_->selectedRowNumbers()) selected.push_back(model_.idAt(row));
    sortByCurrentKey();
    view_->clearSelection();
    for (std::uint16_t id : selected) {
        int row = model_.rowOfId(id);
        // An id with no row now, where rowOfId gives a negative row, is left unselected.
        if (row >= 0)
            view_->selectionModel()->select(model_.index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

}  // namespace zentorix::gui
