/*
 * Each PickerRow becomes an Entry holding folded texts for the search and sort keys made on first
 * use. Both sides are re-sorted by their stored sort state whenever rows are set. chosenOrder_ is
 * kept apart from the chosen side's display order: setRows fills it, and move appends or removes
 * ids, so display sorting never changes the member order. move validates the selection against the
 * limit rule and the row rule before anything leaves a side.
 */
#include "zentorix/picker/picker_rows.h"

#include <algorithm>

#include "zentorix/platform/text_mapping.h"
#include "zentorix/platform/text_sort.h"

namespace zentorix::picker {

// Capacity is checked even when the limit is lifted. With limit 10 and capacity 20, chosen 9 plus
// 2 fails unless lifted; chosen 19 plus 2 always fails.
bool LimitRule::allows(std::size_t chosen, std::size_t adding) const {
    if (chosen + adding > capacity) return false;
    return lifted || chosen + adding <= limit;
}

// At least one column, so findPrefix can always fall back to column 0.
PickerRows::PickerRows(int columnCount) : columns_(std::max(columnCount, 1)) {}

PickerRows::Entry PickerRows::makeEntry(PickerRow row) const {
    Entry entry;
    // Pads missing texts with empty strings and drops extras, so every per-column vector has
    // columns_ items and sortKey and findPrefix can index by column unchecked.
    row.texts.resize(static_cast<std::size_t>(columns_));
    entry.folded.reserve(row.texts.size());
    for (const QString& text : row.texts)
        entry.folded.push_back(platform::mapText(text.toStdU16String(), platform::kMatchMapping));
    entry.sortKeys.resize(row.texts.size());
    entry.sortKeyMade.assign(row.texts.size(), false);
    entry.row = std::move(row);
    return entry;
}

void PickerRows::setRows(std::vector<PickerRow> candidates, std::vector<PickerRow> chosenRows,
                         std::vector<std::uint16_t> chosenOrder) {
    for (auto& side : sides_) side.clear();
    sides_[0].reserve(candidates.size());
    for (PickerRow& row : candidates) sides_[0].push_back(makeEntry(std::move(row)));
    sides_[1].reserve(chosenRows.size());
    if (chosenOrder.empty()) {
        for (const PickerRow& row : chosenRows) chosenOrder.push_back(row.id);
    }
    for (PickerRow& row : chosenRows) sides_[1].push_back(makeEntry(std::move(row)));
    chosenOrder_ = std::move(chosenOrder);
    // Sort states survive setRows, so fresh rows come back in the previous column order.
    applySort(Side::Candidates);
    applySort(Side::Chosen);
}

int PickerRows::rowOfId(Side side, std::uint16_t id) const {
    const auto& rows = sides_[index(side)];
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows[at].row.id == id) return static_cast<int>(at);
    }
    return -1;
}

std::vector<std::uint16_t> PickerRows::candidateIds() const {
    std::vector<std::uint16_t> ids;
    ids.reserve(sides_[0].size());
    for (const Entry& entry : sides_[0]) ids.push_back(entry.row.id);
    return ids;
}

// The key is built once and cached in the mutable fields; the cache travels with the entry when it
// moves sides.
const std::string& PickerRows::sortKey(const Entry& entry, int column) const {
    const auto at = static_cast<std::size_t>(column);
    if (!entry.sortKeyMade[at]) {
        entry.sortKeys[at] = platform::listSortKey(entry.row.texts[at].toStdU16String());
        entry.sortKeyMade[at] = true;
    }
    return entry.sortKeys[at];
}

void PickerRows::sort(Side side, int column, bool ascending) {
    // An out-of-range column is stored as -1, and applySort then leaves the current order
    // untouched.
    sort_[index(side)] = {column >= 0 && column < columns_ ? column : -1, ascending};
    applySort(side);
}

void PickerRows::applySort(Side side) {
    const SortState state = sort_[index(side)];
    if (state.column < 0) return;
    auto& rows = sides_[index(side)];
    // stable_sort keeps rows with equal keys in their previous order; descending swaps the
    // operands, which keeps a strict ordering.
    std::stable_sort(rows.begin(), rows.end(), [&](const Entry& a, const Entry& b) {
        const std::string& keyA = sortKey(a, state.column);
        const std::string& keyB = sortKey(b, state.column);
        return state.ascending ? keyA < keyB : keyB < keyA;
    });
}

int PickerRows::findPrefix(Side side, const QString& typed) const {
    if (typed.isEmpty()) return -1;
    const std::u16string prefix = platform::mapText(typed.toStdU16String(), platform::kMatchMapping);
    const int column = std::max(sort_[index(side)].column, 0);
    const auto& rows = sides_[index(side)];
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (platform::startsWithMapped(rows[at].folded[static_cast<std::size_t>(column)], prefix))
            return static_cast<int>(at);
    }
    return -1;
}

MoveResult PickerRows::move(Side from, std::vector<int> displayRows) {
    MoveResult result;
    auto& source = sides_[index(from)];
    auto& target = sides_[index(otherSide(from))];
    // Sorts, removes duplicates and drops out-of-range rows: {3, 1, 3, 9} with 5 rows becomes {1,
    // 3}.
    std::sort(displayRows.begin(), displayRows.end());
    displayRows.erase(std::unique(displayRows.begin(), displayRows.end()), displayRows.end());
    std::erase_if(displayRows, [&](int row) { return row < 0 || static_cast<std::size_t>(row) >= source.size(); });
    if (displayRows.empty()) {
        result.refusal = MoveRefusal::NothingSelected;
        return result;
    }
    // The limit only guards adds; a delete is never refused by it.
    if (from == Side::Candidates && !limit_.allows(chosenCount(), displayRows.size())) {
        result.refusal = limit_.capacityReached(chosenCount(), displayRows.size()) ? MoveRefusal::OverCapacity
                                                                                  : MoveRefusal::OverLimit;
        return result;
    }
    // Every row is checked before any row moves, so a refusal leaves both sides unchanged.
    if (rowRule_) {
        for (int row : displayRows) {
            std::uint16_t id = source[static_cast<std::size_t>(row)].row.id;
            if (!rowRule_(id, from)) {
                result.refusal = MoveRefusal::RefusedRow;
                result.refusedId = id;
                return result;
            }
        }
    }

    // Take the rows out from the back so the indices stay valid, then put
    // them on the other side in their display order.
    std::vector<Entry> moving;
    moving.reserve(displayRows.size());
    // Erasing rows 3 then 1 keeps the lower index valid; reversing afterwards restores display
    // order.
    for (auto it = displayRows.rbegin(); it != displayRows.rend(); ++it) {
        moving.push_back(std::move(source[static_cast<std::size_t>(*it)]));
        source.erase(source.begin() + *it);
    }
    std::reverse(moving.begin(), moving.end());
    for (Entry& entry : moving) {
        const std::uint16_t id = entry.row.id;
        result.moved.push_back(id);
        if (from == Side::Candidates) {
            chosenOrder_.push_back(id);
        } else if (auto found = std::find(chosenOrder_.begin(), chosenOrder_.end(), id); found != chosenOrder_.end()) {
            chosenOrder_.erase(found);
        }
        target.push_back(std::move(entry));
    }
    applySort(otherSide(from));
    result.lastMovedRow = rowOfId(otherSide(from), result.moved.back());
    // With rows 1 and 3 moved out of 5, three remain, and row min(1, 2) = 1 is selected: the row
    // that followed the first moved one.
    if (!source.empty()) result.sourceRowToSelect = std::min(displayRows.front(), static_cast<int>(source.size()) - 1);
    return result;
}

}  // namespace zentorix::picker
