#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <functional>
#include <vector>

#include "zentorix/list/entry_rows.h"

namespace zentorix::list {

// The phonebook's entries as rows: column 0 is the kind image, columns
// 1 … n show the display items. Rows sort by keys made once per row and
// column, so a sort compares bytes and a search keystroke maps only the
// typed text.
class EntryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit EntryListModel(QObject* parent = nullptr);

    // Display item codes of columns 1 … n and their titles.
    void setColumns(std::vector<int> items, QStringList titles);
    const std::vector<int>& columnItems() const { return items_; }
    // Column 0 is kKindItem; -1 for a column that does not exist.
    int itemOfColumn(int column) const;
    // The column showing a display item (0 for kKindItem), -1 when none does.
    int columnOfItem(int item) const;

    // Text of a group's fax number cell: marker + "(" + group text + ")"
    // for the groups in troubled, else without the marker.
    void setGroupTexts(QString groupText, QString troubleMarker, std::vector<uint16_t> troubled);
    void setKindIcons(QIcon individual, QIcon group);
    // Reads the registration date of an entry when its cell is first needed.
    void setDateReader(std::function<QString(uint16_t)> reader) { dateReader_ = std::move(reader); }

    void setRows(std::vector<EntryRow> rows);
    void clear();
    void insertEntryRow(int position, EntryRow row);
    // Takes the rows of the given ids out and returns them with the
    // positions they had, in ascending position order.
    std::vector<std::pair<int, EntryRow>> takeRows(const std::vector<uint16_t>& ids);
    // Puts rows back at their positions (ascending), as takeRows gave them.
    void restoreRows(std::vector<std::pair<int, EntryRow>> rows);
    // Replaces a row's texts (after the entry was edited).
    void replaceRow(int position, EntryRow row);

    uint16_t idAt(int row) const;
    int rowOfId(uint16_t id) const;
    std::vector<uint16_t> ids() const;
    int individualCount() const { return individuals_; }
    int groupCount() const { return static_cast<int>(rows_.size()) - individuals_; }
    const EntryRow& entryRow(int row) const { return at(row); }

    // Sorts the rows by a column (sort_order.h): descending reverses the
    // order of the keys, equal keys stay in entry id order.
    void sortByColumn(int column, bool ascending);
    // The first row whose text in the column begins with typed, ignoring
    // case, kana type and width; -1 when none does.
    int findPrefix(int column, const QString& typed) const;
    // Makes the keys of a column for every row (the sort does it itself).
    void prepareSortKeys(int column) const;

    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The row shown at a position: rows stay where they were put, and a sort
    // reorders only the positions.
    const EntryRow& at(int row) const { return rows_[order_[static_cast<std::size_t>(row)]]; }
    EntryRow& at(int row) { return rows_[order_[static_cast<std::size_t>(row)]]; }
    // Puts the rows in the shown order, for changes that add or take rows.
    void settleOrder();
    const QString& textOf(const EntryRow& row, int item) const;
    void ensureDate(const EntryRow& row) const;
    void ensureSortKey(const EntryRow& row, int item) const;
    const std::u16string& matchText(const EntryRow& row, int item) const;
    void recount();

    std::vector<EntryRow> rows_;
    std::vector<std::size_t> order_;  // shown position -> index in rows_
    std::vector<int> items_;
    QStringList titles_;
    QIcon individualIcon_;
    QIcon groupIcon_;
    QString groupText_;
    QString troubledGroupText_;
    platform::SortKey groupKey_;
    platform::SortKey troubledGroupKey_;
    std::vector<uint16_t> troubled_;
    std::function<QString(uint16_t)> dateReader_;
    int individuals_ = 0;
};

}  // namespace zentorix::list
