#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "zentorix/language/text_lookup.h"
#include "zentorix/list/entry_list_model.h"
#include "zentorix/list/entry_rows.h"
#include "zentorix/list/sortable_list_view.h"

namespace zentorix::gui {

// The entries' rows, read through the store in the order of the ids.
using FavouriteRowReader = std::function<std::vector<list::EntryRow>(const std::vector<std::uint16_t>& ids)>;

// How the main list is sorted: its display item (-1 for none) and order.
struct FavouriteListSort {
    int item = -1;
    bool ascending = true;
};

// A report list of entries as the favourites dialogs show them: the kind
// image, name, reading, fax number and company 1; sorted by a clicked title.
class FavouriteMemberList : public QObject {
    Q_OBJECT
public:
    FavouriteMemberList(int controlId, const TextLookup& texts, FavouriteListSort sort, QWidget* parent);

    list::SortableListView* view() const { return view_; }
    list::EntryListModel& model() { return model_; }
    const list::EntryListModel& model() const { return model_; }

    // Shows these rows, sorted by the current key.
    void setRows(std::vector<list::EntryRow> rows);
    std::vector<std::uint16_t> ids() const { return model_.ids(); }
    // The sort column (1..4), the name column when none is sorted.
    int searchColumn() const;
    void sortByCurrentKey();

private:
    void titleClicked(int column);

    list::EntryListModel model_;
    list::SortableListView* view_;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

}  // namespace zentorix::gui
