/*
 * Presents one side of a shared PickerRows as a table: column 0 carries only the icon returned by
 * iconOf_ for the row's id, and columns 1 onward show the row's texts under titles_. The rows are
 * read straight from PickerRows on each call, and refresh() resets the whole model so that views
 * re-read them after a move or a sort.
 */
#include "picker_list_model.h"

namespace zentorix::picker {

PickerListModel::PickerListModel(const PickerRows& rows, Side side, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), side_(side) {}

void PickerListModel::refresh() {
    beginResetModel();
    endResetModel();
}

int PickerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.rowCount(side_));
}

int PickerListModel::columnCount(const QModelIndex& parent) const {
    // One more column than PickerRows has texts, for the leading icon column.
    return parent.isValid() ? 0 : rows_.columnCount() + 1;
}

QVariant PickerListModel::data(const QModelIndex& index, int role) const {
    // An index past the current row count gives no data instead of reading beyond the side's rows.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.rowCount(side_)) return {};
    const PickerRow& row = rows_.row(side_, static_cast<std::size_t>(index.row()));
    if (index.column() == 0) {
        if (role == Qt::DecorationRole && iconOf_) return iconOf_(row.id);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // Model column n reads texts[n - 1]; the same text also serves as the cell's tooltip.
    return row.texts.at(static_cast<std::size_t>(index.column() - 1));
}

QVariant PickerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Section 0, the icon column, has no title, and so has any section beyond the titles given.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 1) return {};
    const auto at = static_cast<std::size_t>(section - 1);
    return at < titles_.size() ? titles_[at] : QVariant();
}

}  // namespace zentorix::picker
