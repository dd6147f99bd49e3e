#include "zentorix/list/entry_rows.h"

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/list/record_text.h"
#include "zentorix/platform/code_page.h"

namespace zentorix::list {

namespace {
const QString kNoText;
}

int itemSlot(int item) {
    switch (item) {
        case 2:
            return 0;
        case 3:
            return 1;
        case 4:
            return 2;
        case 5:
            return 3;
        case 6:
            return 4;
        case 7:
            return 5;
        case 8:
            return 6;
        case 9:
            return 7;
        case 18:
            return 8;
        case 19:
            return 9;
        default:
            return -1;
    }
}

const QString& EntryRow::text(int item) const {
    if (item == 18) return date ? *date : kNoText;
    int slot = itemSlot(item);
    return slot < 0 ? kNoText : texts[static_cast<std::size_t>(slot)];
}

void EntryRow::setText(int item, QString text) {
    int slot = itemSlot(item);
    if (slot < 0) return;
    texts[static_cast<std::size_t>(slot)] = std::move(text);
    sortKeysMade &= static_cast<uint16_t>(~(1u << slot));
    matchTextsMade &= static_cast<uint16_t>(~(1u << slot));
    if (item == 6) addressKeyMade = false;
}

std::pair<std::string, std::string> splitAffiliation(std::string_view bytes) {
    if (auto lf = bytes.find('\n'); lf != std::string_view::npos) {
        std::string_view first = bytes.substr(0, lf);
        if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
        return {std::string(first), std::string(bytes.substr(lf + 1))};
    }
    if (auto cr = bytes.find('\r'); cr != std::string_view::npos) {
        return {std::string(bytes.substr(0, cr)), std::string(bytes.substr(cr + 1))};
    }
    if (bytes.size() < 39) return {std::string(bytes), {}};
    if (bytes.size() == 39) return {std::string(bytes) + ' ', {}};
    std::size_t stop = 0;
    while (stop < 40 && stop < bytes.size()) {
        bool lead = platform::isLeadByte(static_cast<unsigned char>(bytes[stop]));
        if (lead && stop >= 39) break;
        stop += lead ? 2 : 1;
    }
    stop = std::min(stop, bytes.size());
    return {std::string(bytes.substr(0, stop)), std::string(bytes.substr(stop))};
}

QString registrationDate(uint16_t year, uint16_t monthDay) {
    return QString::asprintf("%04d/%02d/%02d", year, monthDay >> 8, monthDay & 0xFF);
}

namespace {

template <typename Record>
void fillIndividualTexts(EntryRow& row, const Record& record) {
    row.setText(2, recordText(record.name));
    row.setText(3, recordText(record.reading));
    auto [company1, company2] = splitAffiliation(recordBytes(record.affiliation));
    row.setText(4, decodeText(company1));
    row.setText(19, decodeText(company2));
    row.setText(5, recordText(record.faxNumber));
    row.setText(6, recordText(record.speedDial));
    row.setText(7, recordText(record.telNumber));
    row.setText(8, recordText(record.email));
    row.setText(9, recordText(record.memo));
}

}  // namespace

EntryRow rowFromSummary(const EntrySummary& summary) {
    EntryRow row;
    row.id = summary.entryId;
    if (row.isGroup()) {
        // The enumeration fills only the name and reading of a group.
        row.setText(2, recordText(summary.name));
        row.setText(3, recordText(summary.reading));
    } else {
        fillIndividualTexts(row, summary);
    }
    return row;
}

EntryRow rowFromIndividual(const KojinRecord& record, uint16_t id) {
    EntryRow row;
    row.id = id;
    fillIndividualTexts(row, record);
    row.date = registrationDate(record.regYear, record.regMonthDay);
    return row;
}

EntryRow rowFromGroup(const GroupRecord& record, uint16_t id) {
    EntryRow row;
    row.id = id;
    row.setText(2, recordText(record.name));
    row.setText(3, recordText(record.reading));
    row.date = registrationDate(record.regYear, record.regMonthDay);
    return row;
}

std::optional<EntryRow> readEntryRow(const StoreApi& store, uint16_t id) {
    if (core::isNoEntry(id)) return std::nullopt;
    if (core::isGroupId(id)) {
        core::GroupReader reader(store, id);
        GroupRecord record{};
        if (!reader.opened() || reader.readRecord(record) != TL_OK) return std::nullopt;
        return rowFromGroup(record, id);
    }
    KojinRecord record{};
    if (store.TL_readKojin(&record, id) != 0) return std::nullopt;
    return rowFromIndividual(record, id);
}

QString readEntryDate(const StoreApi& store, uint16_t id) {
    auto row = readEntryRow(store, id);
    return row && row->date ? *row->date : QString();
}

std::vector<EntryRow> readAllRows(const StoreApi& store, const RowFilter& keep, const RowProgress& progress) {
    std::vector<EntryRow> rows;
    core::SearchCursor cursor(store);
    rows.reserve(cursor.total());
    EntrySummary summary{};
    while (cursor.next(summary)) {
        if (summary.entryId == 0) continue;  // the header overcounted
        if (progress) progress();
        if (keep && !keep(summary.entryId)) continue;
        rows.push_back(rowFromSummary(summary));
    }
    return rows;
}

std::vector<EntryRow> readRows(const StoreApi& store, const std::vector<uint16_t>& ids, const RowFilter& keep,
                               const RowProgress& progress) {
    std::vector<EntryRow> rows;
    rows.reserve(ids.size());
    for (uint16_t id : ids) {
        if (progress) progress();
        if (keep && !keep(id)) continue;
        if (auto row = readEntryRow(store, id)) rows.push_back(std::move(*row));
    }
    return rows;
}

}  // namespace zentorix::list
