/*
 * Builds list rows from store records and keeps their texts compact. RowTextWriter appends each
 * row's code-page bytes to a block shared by the rows read together, in slot order, and records
 * each slot's length and a held-as-bytes bit. EntryRow::text decodes a slot on first request into
 * lazily allocated storage and marks it as made. setText replaces a slot's text and drops what was
 * made from it. readAllRows and readRows drive this, through the search enumeration or entry by
 * entry.
 */
#include "zentorix/list/entry_rows.h"

#include <stdexcept>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/list/record_text.h"
#include "zentorix/platform/code_page.h"

namespace zentorix::list {

namespace {
// Returned by reference for items without text, so it must outlive every row.
const QString kNoText;
// Room the texts of a row usually take, to size a block once.
constexpr std::size_t kExpectedRowBytes = 128;
}  // namespace

const QString& EntryRow::text(int item) const {
    // Item 18, the date, is never held as bytes; it lives only in the made storage.
    if (item == 18) return date() ? *date() : kNoText;
    const int slot = itemSlot(item);
    if (slot < 0) return kNoText;
    const auto at = static_cast<std::size_t>(slot);
    const auto bit = static_cast<uint16_t>(1u << slot);
    // textsMade_ is checked first, so a text set with setText or already decoded wins over the
    // bytes.
    if ((textsMade_ & bit) != 0) return made().texts[at];
    // A slot with zero bytes answers without allocating the made storage.
    if ((heldAsBytes_ & bit) == 0 || lengths_[at] == 0) return kNoText;
    QString& text = made().texts[at];
    text = decodeText(*codePageText(item));
    textsMade_ |= bit;
    return text;
}

void EntryRow::setText(int item, QString text) {
    const int slot = itemSlot(item);
    if (slot < 0) return;
    const auto bit = static_cast<uint16_t>(1u << slot);
    made().texts[static_cast<std::size_t>(slot)] = std::move(text);
    textsMade_ |= bit;
    // Clearing the bytes bit stops codePageText from handing out the old bytes; lengths_ stays as
    // it is, so later slots' offsets still add up.
    heldAsBytes_ &= static_cast<uint16_t>(~bit);
    // Keys and search texts made from the old text are now stale, so their bits drop and the list
    // makes them again.
    sortKeysMade &= static_cast<uint16_t>(~bit);
    matchTextsMade &= static_cast<uint16_t>(~bit);
    // The address key is made from item 6's text, so it goes stale too.
    if (item == 6) addressKeyMade = false;
}

std::optional<std::string_view> EntryRow::codePageText(int item) const {
    const int slot = itemSlot(item);
    if (item == 18 || slot < 0 || (heldAsBytes_ & (1u << slot)) == 0) return std::nullopt;
    std::size_t offset = start_;
    // A slot's offset is the sum of the lengths of the slots before it, which holds because the
    // writer appends in slot order. For example, slot 2 after texts of 5 and 3 bytes starts at
    // start_ + 8.
    for (int before = 0; before < slot; ++before) offset += lengths_[static_cast<std::size_t>(before)];
    return std::string_view(*block_).substr(offset, lengths_[static_cast<std::size_t>(slot)]);
}

const std::optional<QString>& EntryRow::date() const {
    static const std::optional<QString> kNoDate;
    // Reading the date does not allocate; a row without made storage shares one empty static.
    const Made* made = made_.get();
    return made != nullptr ? made->date : kNoDate;
}

void EntryRow::setDate(QString date) const {
    made().date = std::move(date);
}

// Appends the texts of rows to one block of bytes that the rows share, so
// reading a phonebook allocates per block, not per row and text. A row's
// texts go in slot order.
class RowTextWriter {
public:
    explicit RowTextWriter(std::size_t expectedBytes = 0) : block_(std::make_shared<std::string>()) {
        block_->reserve(expectedBytes);
    }

    void begin(EntryRow& row) {
        // A full block stays with the rows already pointing at it. The cap keeps start_, a
        // uint32_t, in range: at most 0xFFF00000 plus ten texts of up to 0xFFFF bytes each stays
        // under 2^32.
        if (block_->size() > kBlockLimit) block_ = std::make_shared<std::string>();
        row.block_ = block_;
        row.start_ = static_cast<uint32_t>(block_->size());
        nextSlot_ = 0;
    }

    // The item's text is the bytes of first and second, one after the other.
    void add(EntryRow& row, int item, std::string_view first, std::string_view second = {}) {
        const int slot = itemSlot(item);
        // Texts must come in rising slot order, since codePageText finds a slot by summing the
        // lengths before it.
        if (slot < nextSlot_) throw std::logic_error("row texts out of slot order");
        nextSlot_ = slot + 1;
        const std::size_t length = first.size() + second.size();
        if (length > kTextLimit) {
            // More than a record holds; kept decoded rather than cut.
            row.setText(item, decodeText(std::string(first) + std::string(second)));
            return;
        }
        block_->append(first);
        if (!second.empty()) block_->append(second);
        row.lengths_[static_cast<std::size_t>(slot)] = static_cast<uint16_t>(length);
        row.heldAsBytes_ |= static_cast<uint16_t>(1u << slot);
    }

private:
    static constexpr std::size_t kTextLimit = 0xFFFF;
    static constexpr std::size_t kBlockLimit = 0xFFF00000u;
    std::shared_ptr<std::string> block_;
    int nextSlot_ = 0;
};

namespace {

// The two company lines as parts of the affiliation's bytes; the first is
// followed by the space of padded, when set.
struct CompanyLines {
    std::string_view first;
    std::string_view second;
    bool padded = false;
};

CompanyLines companyLines(std::string_view bytes) {
    // The first line feed splits; without one, the first carriage return.
    std::size_t lf = std::string_view::npos;
    std::size_t cr = std::string_view::npos;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            lf = i;
            break;
        }
        if (bytes[i] == '\r' && cr == std::string_view::npos) cr = i;
    }
    if (lf != std::string_view::npos) {
        std::string_view first = bytes.substr(0, lf);
        // A CR right before the LF belongs to a CRLF break, so it is dropped from the first line.
        if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
        return {first, bytes.substr(lf + 1)};
    }
    if (cr != std::string_view::npos) return {bytes.substr(0, cr), bytes.substr(cr + 1)};
    if (bytes.size() < 39) return {bytes, {}};
    // Exactly 39 bytes stays whole and is marked padded, so callers append the space that joined
    // the two lines.
    if (bytes.size() == 39) return {bytes, {}, true};
    std::size_t stop = 0;
    // Walks at most 40 bytes, with a lead byte taking two. A lead byte at position 39 would cross
    // byte 40, so the line stops before it at 39 bytes. For example, 45 single bytes split 40 and
    // 5; with a lead byte at 38 the pair still fits and the split stays at 40.
    while (stop < 40 && stop < bytes.size()) {
        bool lead = platform::isLeadByte(static_cast<unsigned char>(bytes[stop]));
        if (lead && stop >= 39) break;
        stop += lead ? 2 : 1;
    }
    stop = std::min(stop, bytes.size());
    return {bytes.substr(0, stop), bytes.substr(stop)};
}

}  // namespace

std::pair<std::string, std::string> splitAffiliation(std::string_view bytes) {
    const CompanyLines lines = companyLines(bytes);
    // The padded space is added to the first line here, matching the second part that
    // writeIndividualTexts stores.
    return {std::string(lines.first) + (lines.padded ? " " : ""), std::string(lines.second)};
}

QString registrationDate(uint16_t year, uint16_t monthDay) {
    // The month is the high byte and the day the low byte: 0x0C1F gives month 12, day 31.
    return QString::asprintf("%04d/%02d/%02d", year, monthDay >> 8, monthDay & 0xFF);
}

namespace {

template <typename Record>
void writeIndividualTexts(RowTextWriter& writer, EntryRow& row, const Record& record) {
    writer.begin(row);
    writer.add(row, 2, recordBytes(record.name));
    writer.add(row, 3, recordBytes(record.reading));
    const CompanyLines company = companyLines(recordBytes(record.affiliation));
    // A padded first line is stored as its bytes followed by one space, still as a single text.
    writer.add(row, 4, company.first, company.padded ? " " : "");
    writer.add(row, 5, recordBytes(record.faxNumber));
    writer.add(row, 6, recordBytes(record.speedDial));
    writer.add(row, 7, recordBytes(record.telNumber));
    writer.add(row, 8, recordBytes(record.email));
    writer.add(row, 9, recordBytes(record.memo));
    // The second company line, item 19, is slot 9 and must come last; slot 8, the date, gets no
    // bytes.
    writer.add(row, 19, company.second);
}

template <typename Record>
void writeGroupTexts(RowTextWriter& writer, EntryRow& row, const Record& record) {
    writer.begin(row);
    writer.add(row, 2, recordBytes(record.name));
    writer.add(row, 3, recordBytes(record.reading));
}

void fillFromSummary(RowTextWriter& writer, EntryRow& row, const EntrySummary& summary) {
    // The id goes in first because isGroup() reads it.
    row.id = summary.entryId;
    if (row.isGroup()) {
        // The enumeration fills only the name and reading of a group.
        writeGroupTexts(writer, row, summary);
    } else {
        writeIndividualTexts(writer, row, summary);
    }
}

}  // namespace

EntryRow rowFromSummary(const EntrySummary& summary) {
    // A writer of its own gives this row its own block.
    RowTextWriter writer;
    EntryRow row;
    fillFromSummary(writer, row, summary);
    return row;
}

EntryRow rowFromIndividual(const KojinRecord& record, uint16_t id) {
    EntryRow row;
    row.id = id;
    RowTextWriter writer;
    writeIndividualTexts(writer, row, record);
    // Setting the date allocates the made storage; the summary path leaves the date unset.
    row.setDate(registrationDate(record.regYear, record.regMonthDay));
    return row;
}

EntryRow rowFromGroup(const GroupRecord& record, uint16_t id) {
    EntryRow row;
    row.id = id;
    RowTextWriter writer;
    writeGroupTexts(writer, row, record);
    row.setDate(registrationDate(record.regYear, record.regMonthDay));
    return row;
}

std::optional<EntryRow> readEntryRow(const StoreApi& store, uint16_t id) {
    if (core::isNoEntry(id)) return std::nullopt;
    if (core::isGroupId(id)) {
        core::GroupReader reader(store, id);
        GroupRecord record{};
        // A group needs its reader opened and its record read with TL_OK.
        if (!reader.opened() || reader.readRecord(record) != TL_OK) return std::nullopt;
        return rowFromGroup(record, id);
    }
    KojinRecord record{};
    if (store.TL_readKojin(&record, id) != 0) return std::nullopt;
    return rowFromIndividual(record, id);
}

QString readEntryDate(const StoreApi& store, uint16_t id) {
    auto row = readEntryRow(store, id);
    // Rows read here always carry a date, so an empty result means the entry could not be read.
    return row && row->date() ? *row->date() : QString();
}

std::vector<EntryRow> readAllRows(const StoreApi& store, const RowFilter& keep, const RowProgress& progress) {
    std::vector<EntryRow> rows;
    core::SearchCursor cursor(store);
    rows.reserve(cursor.total());
    // The first block is sized from the enumeration's total; for example, 1,000 entries reserve
    // 128,000 bytes.
    RowTextWriter writer(std::size_t{cursor.total()} * kExpectedRowBytes);
    EntrySummary summary{};
    while (cursor.next(summary)) {
        if (summary.entryId == 0) continue;  // the header overcounted
        // Progress also counts entries the filter drops, so the bar follows the enumeration rather
        // than the rows kept.
        if (progress) progress();
        if (keep && !keep(summary.entryId)) continue;
        // The row is filled in place in the vector and shares the writer's block with the rows
        // before it.
        fillFromSummary(writer, rows.emplace_back(), summary);
    }
    return rows;
}

std::vector<EntryRow> readRows(const StoreApi& store, const std::vector<uint16_t>& ids, const RowFilter& keep,
                               const RowProgress& progress) {
    std::vector<EntryRow> rows;
    rows.reserve(ids.size());
    for (uint16_t id : ids) {
        // Progress steps once for each id, whether it is filtered out, unreadable or kept.
        if (progress) progress();
        if (keep && !keep(id)) continue;
        // Each row read here gets a block of its own through rowFromGroup or rowFromIndividual.
        if (auto row = readEntryRow(store, id)) rows.push_back(std::move(*row));
    }
    return rows;
}

}  // namespace zentorix::list
