/*
 * Presents the phonebook's entries as a flat table for a Qt view. reload fills the rows by walking
 * the store's search inside one model reset, so views see a single change. data serves each
 * column's display text, plus the raw id under IdRole. Header titles come from outside and take
 * effect through headerDataChanged.
 */
#include "entry_list_model.h"

#include "record_text.h"

namespace zentorix::app {

void EntryListModel::setHeaderTexts(const QStringList& texts) {
    headers_ = texts;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void EntryListModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void EntryListModel::reload(const StoreApi& store, const std::function<void(int, int)>& progress) {
    beginResetModel();
    rows_.clear();
    uint16_t total = 0;
    // A failed TL_beginSRCH still reaches TL_endSRCH and completes the reset, which leaves an
    // empty list.
    if (store.TL_beginSRCH(&total) == 0) {
        rows_.reserve(total);
        EntrySummary summary{};
        for (int i = 0; i < total; ++i) {
            // A failed read stops the walk early; the rows read so far are kept.
            if (store.TL_readSrchData(&summary) != 0) break;
            // Ids above 0x3FFF are treated as groups, and their fax number and company columns
            // stay empty.
            bool group = summary.entryId > 0x3FFF;
            rows_.push_back({summary.entryId, recordText(summary.name), recordText(summary.reading),
                             group ? QString() : recordText(summary.faxNumber),
                             group ? QString() : recordText(summary.affiliation)});
            // Reports only at entries 0, 512, 1024 and so on; the call after the reset always
            // reports total of total.
            if (progress && i % 512 == 0) progress(i, total);
        }
    }
    store.TL_endSRCH();
    endResetModel();
    if (progress) progress(total, total);
}

std::vector<uint16_t> EntryListModel::ids() const {
    std::vector<uint16_t> result;
    result.reserve(rows_.size());
    for (const Row& row : rows_) result.push_back(row.id);
    return result;
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EntryListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == IdRole) return row.id;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case Kind: return row.id > 0x3FFF ? QStringLiteral("G") : QString();
    case Name: return row.name;
    case Reading: return row.reading;
    case FaxNumber: return row.faxNumber;
    case Company: return row.company;
    default: return {};
    }
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section < headers_.size() ? headers_[section] : QVariant();
}

}  // namespace zentorix::app
