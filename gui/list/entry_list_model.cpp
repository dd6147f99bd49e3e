/*
 * Presents the phonebook entries as a flat Qt table: column 0 holds the kind icon, and columns 1 …
 * n hold the display items in items_. Rows stay in rows_ where they were put, and order_ maps each
 * shown position to an index there, so sorting rewrites only order_. Changes that take or restore
 * rows first call settleOrder to make the two agree. A row's dates, sort keys and match texts are
 * made on first use and cached in the row through const access, tracked per item slot by bit
 * masks.
 */
#include "zentorix/list/entry_list_model.h"

#include <algorithm>
#include <numeric>

#include "zentorix/list/entry_columns.h"
#include "zentorix/list/sort_order.h"
#include "zentorix/platform/text_mapping.h"

namespace zentorix::list {

namespace {
constexpr int kFaxItem = 5;
constexpr int kAddressItem = 6;
constexpr int kDateItem = 18;
const QString kNoText;

std::u16string utf16(const QString& text) {
    return text.toStdU16String();
}
}  // namespace

EntryListModel::EntryListModel(QObject* parent) : QAbstractTableModel(parent) {}

void EntryListModel::setColumns(std::vector<int> items, QStringList titles) {
    beginResetModel();
    items_ = std::move(items);
    titles_ = std::move(titles);
    endResetModel();
}

int EntryListModel::itemOfColumn(int column) const {
    // Column 0 is always the kind column, and columns 1 … n map to items_[column − 1]. With three
    // items, column 3 is items_[2] and column 4 gives -1.
    if (column == 0) return kKindItem;
    if (column < 0 || column > static_cast<int>(items_.size())) return -1;
    return items_[static_cast<std::size_t>(column - 1)];
}

int EntryListModel::columnOfItem(int item) const {
    if (item == kKindItem) return 0;
    auto found = std::find(items_.begin(), items_.end(), item);
    // The +1 undoes the kind column's offset: an item at items_[0] is shown in column 1.
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin()) + 1;
}

void EntryListModel::setGroupTexts(QString groupText, QString troubleMarker, std::vector<uint16_t> troubled) {
    groupText_ = QStringLiteral("(%1)").arg(groupText);
    troubledGroupText_ = troubleMarker + groupText_;
    // Both keys are made once here and copied into each group row's fax slot by ensureSortKey.
    groupKey_ = textSortKey(groupText_);
    troubledGroupKey_ = textSortKey(troubledGroupText_);
    troubled_ = std::move(troubled);
    std::sort(troubled_.begin(), troubled_.end());
    for (EntryRow& row : rows_) {
        if (row.isGroup()) row.setText(kFaxItem, {});  // drops the old keys
    }
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void EntryListModel::setKindIcons(QIcon individual, QIcon group) {
    individualIcon_ = std::move(individual);
    groupIcon_ = std::move(group);
}

void EntryListModel::recount() {
    individuals_ =
        static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const EntryRow& row) { return !row.isGroup(); }));
}

void EntryListModel::setRows(std::vector<EntryRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    recount();
    endResetModel();
}

void EntryListModel::settleOrder() {
    bool inOrder = true;
    for (std::size_t i = 0; i < order_.size() && inOrder; ++i) inOrder = order_[i] == i;
    // Returns early when order_ is the identity over all of rows_. Otherwise, after insertEntryRow
    // for example, rows_ [A, B, C] with order_ [2, 0, 1] is rebuilt as [C, A, B] and order_ reset
    // to 0, 1, 2.
    if (inOrder && order_.size() == rows_.size()) return;
    std::vector<EntryRow> shown;
    shown.reserve(order_.size());
    for (std::size_t index : order_) shown.push_back(std::move(rows_[index]));
    rows_ = std::move(shown);
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
}

void EntryListModel::clear() {
    setRows({});
}

void EntryListModel::insertEntryRow(int position, EntryRow row) {
    // Out-of-range positions are clamped to the ends, so -3 inserts first and a position past the
    // end appends.
    position = std::clamp(position, 0, rowCount());
    beginInsertRows({}, position, position);
    individuals_ += row.isGroup() ? 0 : 1;
    rows_.push_back(std::move(row));
    // The row goes to the end of rows_, and only order_ gets it at the position. That leaves
    // order_ out of identity until the next settleOrder.
    order_.insert(order_.begin() + position, rows_.size() - 1);
    endInsertRows();
}

std::vector<std::pair<int, EntryRow>> EntryListModel::takeRows(const std::vector<uint16_t>& ids) {
    // Settling first makes each index in rows_ equal its shown position, so the positions returned
    // are the ones on screen.
    settleOrder();
    std::vector<std::pair<int, EntryRow>> taken;
    std::vector<uint16_t> wanted(ids);
    std::sort(wanted.begin(), wanted.end());
    std::vector<EntryRow> kept;
    kept.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (std::binary_search(wanted.begin(), wanted.end(), rows_[i].id)) {
            taken.emplace_back(static_cast<int>(i), std::move(rows_[i]));
        } else {
            kept.push_back(std::move(rows_[i]));
        }
    }
    if (taken.empty()) {
        rows_ = std::move(kept);
        return taken;
    }
    beginResetModel();
    rows_ = std::move(kept);
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    recount();
    endResetModel();
    return taken;
}

void EntryListModel::restoreRows(std::vector<std::pair<int, EntryRow>> rows) {
    if (rows.empty()) return;
    beginResetModel();
    settleOrder();
    // Inserting in ascending position order rebuilds the old layout. Taking B (1) and D (3) from
    // [A, B, C, D] leaves [A, C]; B goes in at 1, then D at 3. Positions past the end are clamped
    // and append.
    for (auto& [position, row] : rows) {
        std::size_t at = std::min(static_cast<std::size_t>(std::max(position, 0)), rows_.size());
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    }
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    recount();
    endResetModel();
}

void EntryListModel::replaceRow(int position, EntryRow row) {
    if (position < 0 || position >= rowCount()) return;
    at(position) = std::move(row);
    // Recounted because the new row may be a group where the old one was an individual, or the
    // reverse.
    recount();
    emit dataChanged(index(position, 0), index(position, columnCount() - 1));
}

uint16_t EntryListModel::idAt(int row) const {
    return row >= 0 && row < rowCount() ? at(row).id : 0;
}

int EntryListModel::rowOfId(uint16_t id) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (at(row).id == id) return row;
    }
    return -1;
}

std::vector<uint16_t> EntryListModel::ids() const {
    std::vector<uint16_t> result;
    result.reserve(rows_.size());
    for (int row = 0; row < rowCount(); ++row) result.push_back(at(row).id);
    return result;
}

void EntryListModel::ensureDate(const EntryRow& row) const {
    // The date is read at most once per row, and not at all without a reader; the result is stored
    // in the row through const access.
    if (row.date() || !dateReader_) return;
    row.setDate(dateReader_(row.id));
}

const QString& EntryListModel::textOf(const EntryRow& row, int item) const {
    // A group's fax cell never shows its own text. It shows the shared group text, with the
    // trouble marker when its id is in troubled_.
    if (item == kFaxItem && row.isGroup()) {
        return std::binary_search(troubled_.begin(), troubled_.end(), row.id) ? troubledGroupText_ : groupText_;
    }
    if (item == kDateItem) ensureDate(row);
    return row.text(item);
}

void EntryListModel::ensureSortKey(const EntryRow& row, int item) const {
    if (item == kAddressItem) {
        if (!row.addressKeyMade) {
            row.addressKey = platform::addressNumberKey(utf16(row.text(item)));
            row.addressKeyMade = true;
        }
        return;
    }
    int slot = itemSlot(item);
    // Items with no slot get no key. Otherwise bit slot of sortKeysMade says the key exists, e.g.
    // slot 3 tests mask 8.
    if (slot < 0 || (row.sortKeysMade & (1u << slot)) != 0) return;
    if (item == kFaxItem && row.isGroup()) {
        bool marked = std::binary_search(troubled_.begin(), troubled_.end(), row.id);
        row.sortKeys[static_cast<std::size_t>(slot)] = marked ? troubledGroupKey_ : groupKey_;
    } else {
        if (item == kDateItem) ensureDate(row);
        row.sortKeys[static_cast<std::size_t>(slot)] = rowTextSortKey(row, item);
    }
    row.sortKeysMade |= static_cast<uint16_t>(1u << slot);
}

const std::u16string& EntryListModel::matchText(const EntryRow& row, int item) const {
    static const std::u16string kNone;
    int slot = itemSlot(item);
    if (slot < 0) return kNone;
    std::u16string& text = row.matchTexts()[static_cast<std::size_t>(slot)];
    // Mapped once per row and slot with the same mapping findPrefix applies to the typed text, so
    // a keystroke compares mapped forms without remapping every row.
    if ((row.matchTextsMade & (1u << slot)) == 0) {
        text = platform::mapText(utf16(textOf(row, item)), platform::kMatchMapping);
        row.matchTextsMade |= static_cast<uint16_t>(1u << slot);
    }
    return text;
}

void EntryListModel::prepareSortKeys(int column) const {
    int item = itemOfColumn(column);
    // Items not above zero, including -1 for a missing column, get no keys.
    if (item <= 0) return;
    for (const EntryRow& row : rows_) ensureSortKey(row, item);
}

void EntryListModel::sortByColumn(int column, bool ascending) {
    int item = itemOfColumn(column);
    if (item < 0) return;
    prepareSortKeys(column);
    // The rows stay where they are; moving thousands of them in a new order
    // costs more than the sort itself.
    std::vector<std::size_t> order = sortedPositions(rows_, item, ascending);
    beginResetModel();
    order_ = std::move(order);
    endResetModel();
}

int EntryListModel::findPrefix(int column, const QString& typed) const {
    int item = itemOfColumn(column);
    if (item <= 0) item = 2;  // no sort column: the name
    // The typed text is mapped once, each row's mapped text comes from the cache, and the first
    // match in shown order wins.
    std::u16string wanted = platform::mapText(utf16(typed), platform::kMatchMapping);
    for (int row = 0; row < rowCount(); ++row) {
        if (platform::startsWithMapped(matchText(at(row), item), wanted)) return row;
    }
    return -1;
}

QString EntryListModel::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    int item = itemOfColumn(column);
    if (item <= 0) return {};
    return textOf(at(row), item);
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EntryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size()) + 1;
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const EntryRow& row = at(index.row());
    switch (role) {
        case IdRole:
            return row.id;
        case Qt::DisplayRole:
            // Column 0 shows only the kind icon, given under DecorationRole.
            return index.column() == 0 ? QVariant() : QVariant(cellText(index.row(), index.column()));
        case Qt::ToolTipRole: {
            if (index.column() == 0) return {};
            QString text = cellText(index.row(), index.column());
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case Qt::DecorationRole:
            if (index.column() != 0) return {};
            return row.isGroup() ? groupIcon_ : individualIcon_;
        default:
            return {};
    }
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section <= 0) return {};
    // Section 0, the kind column, has no title; a section beyond titles_ gets none either.
    return section - 1 < titles_.size() ? titles_[section - 1] : QVariant();
}

}  // namespace zentorix::list
